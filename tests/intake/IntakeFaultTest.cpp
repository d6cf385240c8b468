// Whatever stops an intake run (a full disk, a failing device, a refused rename, a disk
// that stays full, the power going off), the working tables are afterwards either all
// exactly as they were or all rebuilt: the run is made to fail, or the power to go, at
// every write, sync and rename it does, in turn, through the OS seam.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/StateFolder.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/FaultEnv.h"
#ifndef _WIN32
#include "tests/support/IndependentReaders.h"
#endif
#include "tests/support/PowerCutEnv.h"
#include "tests/support/TableRows.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kRunMoment = 1760000000;  // one fixed day for every table's stamp

const auto& kTables = working_tables::kIntakeTables;

using Snapshot = std::map<std::string, std::string>;

// A table's files (data and index) as bytes, by name.
Snapshot TableFiles(const Snapshot& folder, const std::string& table) {
  Snapshot files;
  for (const char* extension : {".DBF", ".MDX"}) {
    if (const auto it = folder.find(table + extension); it != folder.end()) files.insert(*it);
  }
  return files;
}

// Runs the intake of the school file into the exchange folder, with env in force.
std::string RunIntake(const fs::path& exchange, const fs::path& school, os::Env& env) {
  os::ScopedEnv scoped(env);
  IntakeHarness harness;
  harness.state.exchange = ExchangeFolder(exchange);
  harness.shell.dialogAnswers.push_back(school);
  harness.Run();
  return harness.shell.messages.empty() ? "" : harness.shell.messages.back();
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(to)) fs::remove_all(entry.path());
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

// The folder as the state shows it: those files and nothing else.
void PutFolderState(const fs::path& folder, const PowerCutEnv::FolderState& state) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  for (const auto& [name, bytes] : state) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
}

// The old tables (of the example school) in a folder of their own, and the bytes of the
// old and the new tables (of a realistic school), each made with the same clock.
struct OldAndNew {
  ScratchFolder before;
  Snapshot oldFiles;
  Snapshot newFiles;
  fs::path newSchool = fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";

  OldAndNew() {
    FaultEnv clock;
    clock.FixClock(kRunMoment);
    EXPECT_EQ(RunIntake(before.path(), fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml", clock),
              "Proceso finalizado");
    oldFiles = FolderSnapshot(before.path());
    ScratchFolder exchange;
    CopyFolder(before.path(), exchange.path());
    EXPECT_EQ(RunIntake(exchange.path(), newSchool, clock), "Proceso finalizado");
    newFiles = FolderSnapshot(exchange.path());
  }

  // How many of the seven tables the folder holds new; fails the test for a table that is
  // neither old nor new, and for any file that is not a table's.
  int Rebuilt(const fs::path& folder) const {
    const Snapshot after = FolderSnapshot(folder);
    int rebuilt = 0;
    for (const std::string_view name : kTables) {
      const std::string table(name);
      const Snapshot files = TableFiles(after, table);
      const bool isNew = files == TableFiles(newFiles, table);
      EXPECT_TRUE(isNew || files == TableFiles(oldFiles, table)) << table;
      rebuilt += isNew ? 1 : 0;
    }
    EXPECT_EQ(after.size(), newFiles.size()) << "files beside the tables";
    return rebuilt;
  }
};

// A disk that stays full from some write, sync or rename on: the run fails, and its
// clean-up and its undoing meet the full disk too. The tables are all old, or (where not
// even the undoing could be done, as the message says) all new once the next run has
// finished the commit.
TEST(IntakeFaults, ADiskThatStaysFullLeavesEveryTableOldOrTheNextRunMakesThemAllNew) {
  const OldAndNew tables;
  ScratchFolder exchange;
  CopyFolder(tables.before.path(), exchange.path());
  FaultEnv counting(0, os::ErrorKind::NoSpace, FaultEnv::kAll & ~FaultEnv::kRemove);
  counting.FixClock(kRunMoment);
  ASSERT_EQ(RunIntake(exchange.path(), tables.newSchool, counting), "Proceso finalizado");
  int halfChanged = 0;
  for (int failAt = 1; failAt <= counting.Counted(); ++failAt) {
    SCOPED_TRACE(::testing::Message() << "full from call " << failAt);
    CopyFolder(tables.before.path(), exchange.path());
    // A full disk takes no new file and no write; removing still works.
    FaultEnv full(failAt, os::ErrorKind::NoSpace, FaultEnv::kAll & ~FaultEnv::kRemove,
                  FaultEnv::Lasting::Persistent);
    full.FixClock(kRunMoment);
    const std::string message = RunIntake(exchange.path(), tables.newSchool, full);
    ASSERT_TRUE(full.Failed());
    // The disk has room again: the next run begins by finishing or forgetting the commit.
    RemoveLeftoverTemporaries(exchange.path());
    const int rebuilt = tables.Rebuilt(exchange.path());
    if (message.find("a medio cambiar") != std::string::npos) {
      ++halfChanged;
      EXPECT_EQ(rebuilt, 7) << message;
    } else if (message != "Proceso finalizado") {
      EXPECT_EQ(rebuilt, 0) << message;
      EXPECT_TRUE(message.ends_with("No se ha modificado ninguna tabla.")) << message;
    } else {
      EXPECT_EQ(rebuilt, 7);
    }
  }
  // Some renames of the commit could not be taken back: the case the record is for.
  EXPECT_GT(halfChanged, 0);
}

// The power goes before each change the run makes, in turn. Whatever part of the folder's
// changes since its last sync the disk kept, the next run finds every table old or every
// table new, and after a run that ended well, new.
TEST(IntakePowerCut, AtEveryStepTheNextRunFindsEveryTableOldOrEveryTableNew) {
  const OldAndNew tables;
  ScratchFolder exchange;
  CopyFolder(tables.before.path(), exchange.path());
  // Each run starts from the same state folder too (no tables kept yet), so that every run
  // makes the same changes, the dropping of the oldest kept tables included.
  const fs::path state = ExchangeStateFolder(ResolvedExchange(exchange.path()));
  int changes = 0;
  {
    fs::remove_all(state);
    FaultEnv clock;
    clock.FixClock(kRunMoment);
    PowerCutEnv counting(exchange.path(), 0, clock);
    ASSERT_EQ(RunIntake(exchange.path(), tables.newSchool, counting), "Proceso finalizado");
    changes = counting.Changes();
  }
  ASSERT_GT(changes, 20);
  for (int cutAt = 1; cutAt <= changes + 1; ++cutAt) {
    SCOPED_TRACE(::testing::Message() << "power off at change " << cutAt << " of " << changes);
    CopyFolder(tables.before.path(), exchange.path());
    fs::remove_all(state);
    FaultEnv clock;
    clock.FixClock(kRunMoment);
    PowerCutEnv power(exchange.path(), cutAt, clock);
    try {
      RunIntake(exchange.path(), tables.newSchool, power);
    } catch (const PowerCutEnv::Cut&) {
    }
    ASSERT_EQ(power.PowerWentOff(), cutAt <= changes);
    const std::vector<PowerCutEnv::FolderState> states = power.StatesAfterCut();
    for (std::size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "disk state " << i);
      PutFolderState(exchange.path(), states[i]);
      RemoveLeftoverTemporaries(exchange.path());
      const int rebuilt = tables.Rebuilt(exchange.path());
      EXPECT_TRUE(rebuilt == 0 || rebuilt == 7) << rebuilt;
      if (!power.PowerWentOff()) {
        EXPECT_EQ(rebuilt, 7);
      }
    }
  }
}

TEST(IntakeFaults, EveryWriteSyncRenameRemovalAndCreationFailingInTurnLeavesEachTableOldOrNew) {
  const fs::path oldSchool = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";
  const fs::path newSchool = fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";
  ScratchFolder before;
  FaultEnv counting;
  counting.FixClock(kRunMoment);
  ASSERT_EQ(RunIntake(before.path(), oldSchool, counting), "Proceso finalizado");
  const Snapshot oldFiles = FolderSnapshot(before.path());

  ScratchFolder exchange;
  CopyFolder(before.path(), exchange.path());
  FaultEnv measuring;
  measuring.FixClock(kRunMoment);
  ASSERT_EQ(RunIntake(exchange.path(), newSchool, measuring), "Proceso finalizado");
  const Snapshot newFiles = FolderSnapshot(exchange.path());
  const int calls = measuring.Counted();
  ASSERT_GT(calls, 20);
  for (const std::string_view name : kTables) {
    const std::string table(name);
    ASSERT_NE(TableFiles(oldFiles, table), TableFiles(newFiles, table)) << table;
#ifndef _WIN32
    // Both states are whole tables to another engine too (each case below leaves one of
    // these exact byte sequences). The engines are Linux programs; they read the Windows
    // build's tables in its same-output test.
    ExpectIndependentReadersAgree(before / (std::string(table) + ".DBF"));
    ExpectIndependentReadersAgree(exchange / (std::string(table) + ".DBF"));
#endif
  }
#ifndef _WIN32
  if (TdbfBuilt()) {
    EXPECT_EQ(TdbfTagOrder(exchange / "COUNTSES.DBF", "NSES").size(),
              ReadColumns(exchange.path(), "COUNTSES", {"NSES"}).size());
  }
#endif

  for (const os::ErrorKind error : {os::ErrorKind::NoSpace, os::ErrorKind::Device}) {
    for (int failAt = 1; failAt <= calls; ++failAt) {
      SCOPED_TRACE(::testing::Message() << error << " at call " << failAt);
      CopyFolder(before.path(), exchange.path());
      FaultEnv faulty(failAt, error);
      faulty.FixClock(kRunMoment);
      const std::string message = RunIntake(exchange.path(), newSchool, faulty);
      ASSERT_TRUE(faulty.Failed());
      // A file that could not be removed stays until the next run takes it away.
      if (faulty.FailedCall() == FaultEnv::kRemove) RemoveLeftoverTemporaries(exchange.path());
      const Snapshot after = FolderSnapshot(exchange.path());
      int rebuilt = 0;
      for (const std::string_view name : kTables) {
        const std::string table(name);
        const Snapshot files = TableFiles(after, table);
        const bool isNew = files == TableFiles(newFiles, table);
        const bool isOld = files == TableFiles(oldFiles, table);
        EXPECT_TRUE(isNew || isOld) << table;
        rebuilt += isNew ? 1 : 0;
        // Our own store opens it: nothing is left held or damaged.
        EXPECT_NO_THROW(ReadColumns(exchange.path(), table, {}));
      }
      // No temporary is left behind: the folder holds the tables' files and nothing else.
      EXPECT_EQ(after.size(), newFiles.size());
      if (message == "Proceso finalizado") {
        // Only a folder sync after every rename may fail without stopping the run.
        EXPECT_EQ(rebuilt, 7);
      } else {
        // The tables change as one set: all of them or none.
        EXPECT_EQ(rebuilt, 0);
        EXPECT_NE(message.find(InjectedReason(error)), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with("No se ha modificado ninguna tabla.")) << message;
      }
    }
  }
}

}  // namespace
}  // namespace tto::testing
