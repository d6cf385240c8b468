// An undo meets other processes: killed at any step it leaves the old tables or the
// restored ones whole, a table another program holds stops it before anything changes, and
// an unwritable state folder lets an intake complete, said once. Linux's own (fork, a
// holder made with fork, a home folder of Wine prefixes); the Windows side has its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Generations.h"
#include "core/RunHistory.h"
#include "dbase/Table.h"
#include "os/Env.h"
#include "os/EnvWrapper.h"
#include "tests/intake/UndoHarness.h"
#include "tests/support/FakeHome.h"
#include "tests/support/HeldOpen.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

TEST(Undo, ATableVelmoraHoldsStopsTheUndoBeforeAnyTableChanges) {
  TwoIntakes folder;
  UndoResult undone;
  {
    const HeldOpen velmora(folder.exchange / "GRUPOST.DBF", O_RDWR);
    undone = Undo(folder.exchange.path());
  }
  EXPECT_EQ(undone.outcome, RunOutcome::Error);
  EXPECT_NE(undone.message.find("GRUPOST"), std::string::npos) << undone.message;
  EXPECT_NE(undone.message.find("en uso"), std::string::npos) << undone.message;
  EXPECT_TRUE(undone.message.ends_with("No se ha modificado ninguna tabla.")) << undone.message;
  EXPECT_EQ(FolderSnapshot(folder.exchange.path()), folder.b);
  EXPECT_EQ(ListGenerations(Resolved(folder.exchange)).size(), 2u);
  EXPECT_EQ(ReadRunHistory(Resolved(folder.exchange)).front().outcome, "error");
}

// The system, except that the Nth rename, removal or folder sync ends the process at once,
// as a kill or a power cut would.
class KillAtStep : public os::EnvWrapper {
 public:
  explicit KillAtStep(int at) : at_(at) {}
  int Counted() const { return counted_; }
  void Replace(const fs::path& from, const fs::path& to, const fs::path* keepOldAs) override {
    Step();
    EnvWrapper::Replace(from, to, keepOldAs);
  }
  void Remove(const fs::path& path) override {
    Step();
    EnvWrapper::Remove(path);
  }
  void SyncFolder(const fs::path& folder) override {
    Step();
    EnvWrapper::SyncFolder(folder);
  }

 private:
  void Step() {
    if (++counted_ == at_) std::_Exit(0);
  }
  int at_;
  int counted_ = 0;
};

TEST(Undo, AKillAtEveryStepOfTheUndoLeavesTheOldTablesOrTheRestoredOnesWhole) {
  int steps = 0;
  {
    TwoIntakes folder;
    KillAtStep counting(0);
    os::ScopedEnv scoped(counting);
    ASSERT_EQ(Undo(folder.exchange.path()).outcome, RunOutcome::Completed);
    steps = counting.Counted();
  }
  ASSERT_GT(steps, 10);
  int sawOld = 0;
  int sawRestored = 0;
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE(::testing::Message() << "killed at step " << step << " of " << steps);
    TwoIntakes folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillAtStep killing(step);
      os::ScopedEnv scoped(killing);
      Undo(folder.exchange.path());
      std::_Exit(1);  // the kill never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The next run in the folder finishes or forgets what the killed one left.
    RemoveLeftoverTemporaries(folder.exchange.path());
    const Snapshot after = FolderSnapshot(folder.exchange.path());
    EXPECT_TRUE(after == folder.b || after == folder.a);
    sawOld += after == folder.b ? 1 : 0;
    sawRestored += after == folder.a ? 1 : 0;
    // Whatever the kill left, the folder can be undone again.
    EXPECT_EQ(Undo(folder.exchange.path()).outcome, RunOutcome::Completed);
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawRestored, 0);
}

TEST(Undo, AnUnwritableStateFolderLetsTheIntakeCompleteAndIsSaidOnce) {
  FakeHome home;
  const fs::path notAFolder = home / "state-file";
  std::ofstream(notAFolder) << "un archivo";
  home.Set("XDG_STATE_HOME", notAFolder.string());
  IntakeHarness harness;
  harness.shell.dialogAnswers.push_back(kSchoolA);
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  EXPECT_TRUE(harness.HasTable("PROFT"));
  const RunSummary& summary = harness.state.summary;
  ASSERT_TRUE(summary.Has(NoteKind::TablesNotKept)) << SummaryText(summary);
  EXPECT_FALSE(summary.Has(NoteKind::IntakeNotRecorded)) << SummaryText(summary);
  EXPECT_FALSE(summary.Has(NoteKind::HistoryNotWritten)) << SummaryText(summary);
  const std::string text = SummaryText(summary);
  EXPECT_NE(text.find("state-file"), std::string::npos) << text;
  EXPECT_EQ(text.find("state-file"), text.rfind("state-file")) << text;
}

}  // namespace
}  // namespace tto::testing
