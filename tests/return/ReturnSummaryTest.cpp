// What a return tells about itself: the result file with its activities, and the SOLUC
// rows it left out or wrote with empty codes, each kind with its count and first row.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "core/RunSummary.h"
#include "tests/return/ReturnHarness.h"

namespace tto::testing {
namespace {

const SolucRow kLesson = {"MA01", "CCM", "1", "1", "1A", "P1", "AU1"};

TEST(ReturnSummary, ResultFileActivitiesAndEveryRowLeftOutOrChanged) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson,
                      {"MA01", "CCM", "1", "1", "ZZ", "P1", "AU1"},     // row 2: no group
                      {"XX99", "CCM", "1", "1", "1A", "P1", "AU1"},     // row 3: no subject
                      {"MA01", "CCM", "9", "9", "1A", "P1", "AU1"},     // row 4: no slot
                      {"MA01", "CCM", "1", "1", "1A", "NOPE", "NOPE"},  // row 5: empty codes
                      kLesson});
  harness.OfferSchoolFile(SchoolFileXml());
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed);

  const RunSummary& summary = harness.state.summary;
  EXPECT_EQ(summary.Run(), RunKind::Return);
  EXPECT_EQ(summary.Exchange(), harness.exchange.path());
  ASSERT_TRUE(summary.ResultFile().has_value());
  EXPECT_EQ(summary.ResultFile()->path, harness.ResultPath());
  EXPECT_EQ(summary.ResultFile()->activities, 3);
  ASSERT_TRUE(harness.Result().has_value());
  EXPECT_EQ(harness.Result()->Activities().size(), 3u);

  const struct {
    NoteKind kind;
    std::int64_t row;
  } expected[] = {{NoteKind::SolucNoSlot, 4},
                  {NoteKind::SolucNoGroup, 2},
                  {NoteKind::SolucNoSubject, 3},
                  {NoteKind::LessonWithoutTeacher, 5},
                  {NoteKind::LessonWithoutRoom, 5}};
  const std::vector<const NoteGroup*> notes = summary.Notes();
  ASSERT_EQ(notes.size(), std::size(expected)) << SummaryText(summary);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(std::string(NoteKindName(expected[i].kind)));
    EXPECT_EQ(notes[i]->kind, expected[i].kind);
    EXPECT_EQ(notes[i]->count, 1u);
    ASSERT_EQ(notes[i]->examples.size(), 1u);
    EXPECT_EQ(notes[i]->examples[0].row, expected[i].row);
  }
}

// The result file beside a school file in a folder with accents and a dash: the summary
// names it as it is spelt.
TEST(ReturnSummary, ResultInAnAccentedFolderIsNamedAsItIsSpelt) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson});
  const std::filesystem::path folder = harness.schools / "Horarios 2026–27/Ñandú";
  std::filesystem::create_directories(folder);
  harness.OfferSchoolFile(SchoolFileXml(), "Horarios 2026–27/Ñandú/centro.xml");
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  const std::filesystem::path result = folder / "ResultadoTarvoscentro.xml";
  EXPECT_TRUE(ReadResultFile(result).has_value());
  EXPECT_EQ(harness.state.summary.ResultFile()->path, result);
  constexpr char kSep = testing::kShownSeparator;
  const std::string named = PathToAnsi(harness.schools.path()) + kSep + "Horarios 2026\x96" + "27" +
                            kSep + "\xD1" + "and\xFA" + kSep + "ResultadoTarvoscentro.xml";
  EXPECT_NE(SummaryText(harness.state.summary).find("Resultado: " + named + " (1 actividades)"),
            std::string::npos)
      << SummaryText(harness.state.summary);
}

TEST(ReturnSummary, CleanSolucGivesNoNotes) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson});
  harness.OfferSchoolFile(SchoolFileXml());
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed);
  EXPECT_FALSE(harness.state.summary.HasNotes()) << SummaryText(harness.state.summary);
  EXPECT_EQ(harness.state.summary.ResultFile()->activities, 1);
}

}  // namespace
}  // namespace tto::testing
