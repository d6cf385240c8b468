// A completed intake records, outside the exchange folder, which school the tables came
// from and when; a record that cannot be written is a note, never an error.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/IntakeRecord.h"
#include "core/Messages.h"
#include "core/StateFolder.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/FakeHome.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/ProgramState.h"

namespace tto::testing {
namespace {

// Two rooms, not one: a list with a single element counts as nothing to convert, so one room would
// have the intake refused before any record is written.
const std::string kRooms =
    XmlSection("Aulas", {XmlElement("Aula", {{"Codigo", "A1"}, {"Denominacion", "A1"}}),
                         XmlElement("Aula", {{"Codigo", "A2"}, {"Denominacion", "A2"}})});

TEST(IntakeRecord, CompletedIntakeRecordsSchoolFileCodeNameAndMoment) {
  IntakeHarness harness;
  FaultEnv clock;
  // A fixed clock makes the record's moment comparable exactly with the same number below.
  clock.FixClock(1760000000);
  {
    // The scope limits the fixed clock to the run itself; reading the record afterwards uses the
    // real environment.
    os::ScopedEnv fixed(clock);
    harness.RunWith(kRooms);
  }
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();

  // The record is looked up by the resolved exchange folder; an empty problem means the lookup
  // found nothing wrong.
  const IntakeRecordLookup found = ReadIntakeRecord(ResolvedExchange(harness.exchange.path()));
  EXPECT_EQ(found.problem, "");
  ASSERT_TRUE(found.record.has_value());
  EXPECT_EQ(found.record->schoolFile, harness.files / "centro.xml");
  EXPECT_EQ(found.record->codigo, "28000001");
  EXPECT_EQ(found.record->nombre, "IES Prueba");
  EXPECT_EQ(found.record->committed, 1760000000);
  // Outside the exchange folder, in the program's state folder.
  const std::filesystem::path file = IntakeRecordFile(ResolvedExchange(harness.exchange.path()));
  // Two steps up go from the record file to its per-exchange folder, then to the program's state
  // folder.
  EXPECT_EQ(file.parent_path().parent_path(), IsolateProgramState() / "transtarvosordalis");
  // No notes at all: a written record adds none.
  EXPECT_FALSE(harness.state.summary.HasNotes()) << SummaryText(harness.state.summary);
}

TEST(IntakeRecord, FailedIntakeKeepsTheRecordOfTheLastCompletedOne) {
  FakeHome home;
  IntakeHarness harness;
  harness.RunWith(kRooms);
  ASSERT_EQ(harness.outcome, RunOutcome::Completed);
  const std::filesystem::path file = IntakeRecordFile(ResolvedExchange(harness.exchange.path()));
  // The exact bytes are kept so the failed run below can be checked to leave the record byte for
  // byte.
  const std::string before = ReadFileBytes(file);

  // An unclosed root element, so parsing fails and the run ends with an error.
  harness.OfferSchoolFile("<Aulas>", "otro.xml");  // does not parse
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Error);
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(IntakeRecord, RecordThatCannotBeWrittenLeavesTheIntakeCompletedWithANote) {
  IntakeHarness harness;
  // A folder where the record goes: the tables are kept, the record cannot be written.
  const std::filesystem::path record = IntakeRecordFile(ResolvedExchange(harness.exchange.path()));
  // A folder with something inside sits where the record file goes, so the file cannot be written
  // there while the tables still can.
  std::filesystem::create_directories(record / "carpeta");
  harness.RunWith(kRooms);

  EXPECT_EQ(harness.outcome, RunOutcome::Completed);
  // A prefix check, since the finishing message may carry more text after it.
  EXPECT_EQ(harness.shell.messages.back().rfind(messages::kProcesoFinalizado, 0), 0u)
      << harness.shell.messages.back();
  EXPECT_TRUE(harness.HasTable("AULAT"));
  const std::vector<const NoteGroup*> notes = harness.state.summary.Notes();
  ASSERT_EQ(notes.size(), 1u) << SummaryText(harness.state.summary);
  EXPECT_EQ(notes[0]->kind, NoteKind::IntakeNotRecorded);
  // The note's detail names the record path that could not be written.
  EXPECT_NE(notes[0]->examples.at(0).detail.find(record.string()), std::string::npos)
      << notes[0]->examples.at(0).detail;
}

TEST(StateFolder, IsXdgStateHomeWhenAbsoluteElseUnderTheHome) {
  FakeHome home;
  EXPECT_EQ(ProgramStateFolder(), home / ".local/state/transtarvosordalis");
  home.Set("XDG_STATE_HOME", "relativa");  // ignored, as the freedesktop rules say
  EXPECT_EQ(ProgramStateFolder(), home / ".local/state/transtarvosordalis");
  home.Set("XDG_STATE_HOME", "/var/estado");
  EXPECT_EQ(ProgramStateFolder(), "/var/estado/transtarvosordalis");
  home.Unset("XDG_STATE_HOME");
  home.Unset("HOME");
  // With neither variable nor HOME there is no state folder, shown as an empty path.
  EXPECT_EQ(ProgramStateFolder(), "");
}

// One folder reached through a link and through its own path is one exchange folder.
TEST(StateFolder, KeyIsTheResolvedExchangeFolder) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch / "drive_c/ZTEMP");
  // A link named like a drive leads into drive_c, so the same folder has two spellings.
  std::filesystem::create_directory_symlink(scratch / "drive_c", scratch / "c:");
  const std::filesystem::path direct =
      ExchangeStateFolder(ResolvedExchange(scratch / "drive_c/ZTEMP"));
  EXPECT_EQ(ExchangeStateFolder(ResolvedExchange(scratch / "c:/ZTEMP")), direct);
  // A ".." step and a trailing slash still resolve to the same folder and the same key.
  EXPECT_EQ(ExchangeStateFolder(ResolvedExchange(scratch / "c:/../drive_c/ZTEMP/")), direct);
  EXPECT_NE(ExchangeStateFolder(ResolvedExchange(scratch / "drive_c")), direct);
  // The key folder's name is always 16 characters long.
  EXPECT_EQ(direct.filename().string().size(), 16u);
}

}  // namespace
}  // namespace tto::testing
