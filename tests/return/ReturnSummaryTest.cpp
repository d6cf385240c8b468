// What a return tells about itself: the result file with its activities, and the SOLUC
// rows it left out or wrote with empty codes, each kind with its count and first row.

#include <gtest/gtest.h>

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
  EXPECT_EQ(summary.Run(), "return");
  EXPECT_EQ(summary.Exchange(), PathToAnsi(harness.exchange.path()));
  ASSERT_TRUE(summary.ResultFile().has_value());
  EXPECT_EQ(summary.ResultFile()->path, PathToAnsi(harness.ResultPath()));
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
