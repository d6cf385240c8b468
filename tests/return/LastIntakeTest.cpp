// The return holds the school file and SOLUC against the last intake into the exchange
// folder: another school is refused, the same school under another name or from another
// file and a solution older than the tables are notes, and without a record (or with one
// that cannot be read) the return goes on as it always did.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "core/IntakeRecord.h"
#include "core/Messages.h"
#include "core/StateFolder.h"
#include "intake/IntakeRun.h"
#include "tests/return/ReturnHarness.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

// The single SOLUC row; a completed return yields exactly one activity from it.
const SolucRow kLesson = {"MA01", "CCM", "1", "1", "1A", "P1", "AU1"};
// A previous result file, used to show that a refused return leaves it as it was.
const char* const kEarlierResult = "<?xml version=\"1.0\"?>\n<Centro Codigo=\"anterior\"/>\n";
// The school of SchoolFileXml(): code 28001234, name IES Centro.
const std::string kCodigo = "28001234";
const std::string kNombre = "IES Centro";

// Writes bytes as given, to put hand-edited record text in the record's place.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A record matching the harness: the same resolved exchange folder, centro.xml, and the code and
// name of SchoolFileXml. It is committed 60 seconds ago, so the SOLUC written during the test is
// newer.
IntakeRecord RecordFor(const ReturnHarness& harness) {
  IntakeRecord record;
  record.exchange = ResolvedExchange(harness.exchange.path());
  record.schoolFile = harness.schools / "centro.xml";
  record.codigo = kCodigo;
  record.nombre = kNombre;
  record.committed = std::time(nullptr) - 60;
  return record;
}

// The record's path is derived from the resolved exchange folder.
std::filesystem::path RecordFile(const ReturnHarness& harness) {
  return IntakeRecordFile(ResolvedExchange(harness.exchange.path()));
}

struct RecordCase {
  const char* name;
  // Leaves the record of the last intake (or none, or a broken one) for the harness.
  std::function<void(ReturnHarness&)> record;
  std::vector<NoteKind> notes;  // the notes the completed return gives
};

// Every case here ends in a completed return; what differs from the intake shows only as notes.
const std::vector<RecordCase> kCompletedCases = {
    {"NoRecordGoesOnAsAlways", [](ReturnHarness&) {}, {}},
    {"SameSchoolSameFileNewerSolucGivesNoNote",
     [](ReturnHarness& h) { WriteIntakeRecord(RecordFor(h)); },
     {}},
    {"SameCodeOtherNameIsTheSameSchool",
     [](ReturnHarness& h) {
       IntakeRecord record = RecordFor(h);
       // Only the name differs from the offered school, so the same code counts as the same
       // school, renamed.
       record.nombre = "IES Antiguo Nombre";
       WriteIntakeRecord(record);
     },
     {NoteKind::SchoolRenamed}},
    {"OtherFileOfTheSameSchool",
     [](ReturnHarness& h) {
       IntakeRecord record = RecordFor(h);
       record.schoolFile = h.schools / "copia" / "centro.xml";
       WriteIntakeRecord(record);
     },
     {NoteKind::OtherSchoolFile}},
    {"SolucOlderThanTheLastIntake",
     [](ReturnHarness& h) {
       IntakeRecord record = RecordFor(h);
       // The intake is dated an hour ahead, so the SOLUC written now is older than the tables.
       record.committed = std::time(nullptr) + 3600;
       WriteIntakeRecord(record);
     },
     {NoteKind::SolucBeforeIntake}},
    {"RecordWithoutCodeChecksNoCode",
     [](ReturnHarness& h) {
       IntakeRecord record = RecordFor(h);
       // Without a code in the record, the offered school's code is not compared and no note
       // arises.
       record.codigo.reset();
       WriteIntakeRecord(record);
     },
     {}},
    {"RecordOfAnotherFolderSharingTheKeyIsNoRecord",
     [](ReturnHarness& h) {
       IntakeRecord record = RecordFor(h);
       WriteIntakeRecord(record);
       std::string text = ReadFileBytes(RecordFile(h));
       const std::size_t exchange = text.find("Exchange=");
       // Replaces from "Exchange=" up to the end of its line, so the record names another folder
       // while its file stays at the path derived from this one.
       text.replace(exchange, text.find('\n', exchange) - exchange, "Exchange=/otra/carpeta");
       const std::string code = "Codigo=" + kCodigo;
       // The other code would be refused if the record were taken as this folder's, so no notes
       // shows that it was ignored.
       text.replace(text.find(code), code.size(), "Codigo=99999999");
       std::filesystem::remove(RecordFile(h));
       WriteBytes(RecordFile(h), text);
     },
     {}},
    {"UnreadableRecordIsANote",
     [](ReturnHarness& h) {
       std::filesystem::create_directories(RecordFile(h).parent_path());
       // Nine bytes: NUL, 0xFF and " basura". The length argument keeps the embedded NUL that a
       // plain C string would end at.
       WriteBytes(RecordFile(h), std::string("\x00\xFF basura", 9));
     },
     {NoteKind::IntakeRecordUnreadable}},
    {"RecordWithAGarbledDateIsANote",
     [](ReturnHarness& h) {
       WriteIntakeRecord(RecordFor(h));
       std::string text = ReadFileBytes(RecordFile(h));
       // Only the 10-character key is replaced, so "Committed=1712…" becomes
       // "Committed=ayer1712…", a date that cannot be parsed.
       text.replace(text.find("Committed="), 10, "Committed=ayer");
       std::filesystem::remove(RecordFile(h));
       WriteBytes(RecordFile(h), text);
     },
     {NoteKind::IntakeRecordUnreadable}},
};

class LastIntake : public ::testing::TestWithParam<RecordCase> {};

// The record is written last, after the tables and SOLUC, so its committed time is compared
// against files already in place.
TEST_P(LastIntake, ReturnCompletesWithTheNotesOfWhatDiffers) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson});
  harness.OfferSchoolFile(SchoolFileXml());
  GetParam().record(harness);

  harness.Run();

  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  std::vector<NoteKind> notes;
  // Note kinds are gathered in summary order and compared with the whole expected list, so an
  // extra note fails the case.
  for (const NoteGroup* group : harness.state.summary.Notes()) notes.push_back(group->kind);
  EXPECT_EQ(notes, GetParam().notes) << SummaryText(harness.state.summary);
  ASSERT_TRUE(harness.Result().has_value());
  EXPECT_EQ(harness.Result()->Activities().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, LastIntake, ::testing::ValuesIn(kCompletedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LastIntakeOfAnotherSchool, IsRefusedNamingBothSchoolsAndKeepsTheEarlierResult) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson});
  // An earlier result sits where this school's result would go; it must survive the refusal.
  harness.schools.Write("ResultadoTarvoscentro.xml", kEarlierResult);
  harness.OfferSchoolFile(SchoolFileXml());
  IntakeRecord record = RecordFor(harness);
  record.codigo = "41702345";
  record.nombre = "IES Almenara del Valle";
  record.schoolFile = "/home/ana/Ordalis/almenara.xml";
  WriteIntakeRecord(record);

  harness.Run();

  EXPECT_EQ(harness.outcome, RunOutcome::Error);
  const std::string& error = harness.shell.messages.back();
  // The error must name the offered file, both schools as "code (name)", the record's school file
  // in ANSI form, and the sentence saying no result was written.
  for (const std::string& part : std::initializer_list<std::string>{
           "centro.xml", "28001234 (IES Centro)", "41702345 (IES Almenara del Valle)",
           PathToAnsi("/home/ana/Ordalis/almenara.xml"),
           "No se ha escrito el archivo de resultado"}) {
    EXPECT_NE(error.find(part), std::string::npos) << "'" << part << "' not in: " << error;
  }
  EXPECT_EQ(ReadFileBytes(harness.ResultPath()), kEarlierResult);
  harness.ExpectNoTableHeld();
}

// The whole road: an intake of one school, then a return that picks another school's file
// is refused; the school of the intake goes back.
TEST(LastIntakeOfAnotherSchool, AnIntakeRecordsItsSchoolForTheReturn) {
  ReturnHarness harness;
  // The extra Aulas go into the school file the intake reads.
  const std::string school = SchoolFileXml(
      "<Aulas><Aula Codigo=\"AULA12\" Denominacion=\"Aula 12\"/>"
      "<Aula Codigo=\"A12\" Denominacion=\"A12\"/></Aulas>\n");
  harness.OfferSchoolFile(school);
  ASSERT_EQ(RunIntake(harness.state, harness.shell), RunOutcome::Completed)
      << harness.shell.messages.back();
  // The intake's tables as fuller ones, for a lesson to go back.
  for (const char* table : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "DIASHORAST", "ASIGT"}) {
    // The intake's tables are replaced with the harness's fuller working tables, so the lesson can
    // go back.
    DeleteTableFiles(harness.exchange.path(), table);
  }
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson});

  std::string other = school;
  // Only the code changes, to 28009999, so the refusal shows "28009999 (IES Centro)".
  other.replace(other.find(kCodigo), kCodigo.size(), "28009999");
  harness.OfferSchoolFile(other, "otro.xml");
  harness.Run();
  EXPECT_EQ(harness.outcome, RunOutcome::Error);
  EXPECT_NE(harness.shell.messages.back().find("28009999 (IES Centro)"), std::string::npos)
      << harness.shell.messages.back();
  EXPECT_FALSE(harness.Result("otro.xml").has_value());

  // The next run's dialog is answered with the intake's own file, which matches the record the
  // intake wrote, so there are no notes.
  harness.shell.dialogAnswers.push_back(harness.schools / "centro.xml");
  harness.Run();
  EXPECT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  EXPECT_FALSE(harness.state.summary.HasNotes()) << SummaryText(harness.state.summary);
}

}  // namespace
}  // namespace tto::testing
