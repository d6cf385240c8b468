// Whatever stops an intake run (a full disk, a failing device, a refused rename), the
// working tables are afterwards either all exactly as they were or all rebuilt: the run is
// made to fail at every write, sync and rename it does, in turn, through the OS seam.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dbase/Table.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/IndependentReaders.h"
#include "tests/support/TableRows.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kRunMoment = 1760000000;  // one fixed day for every table's stamp

const char* const kTables[] = {"ASIGNOMT",   "PROFT",    "AULAT", "GRUPOST",
                               "DIASHORAST", "COUNTSES", "ASIGT"};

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

TEST(IntakeFaults, EveryWriteSyncAndRenameFailingInTurnLeavesEachTableOldOrNew) {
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
  for (const char* table : kTables) {
    ASSERT_NE(TableFiles(oldFiles, table), TableFiles(newFiles, table)) << table;
    // Both states are whole tables to another engine too (each case below leaves one of
    // these exact byte sequences).
    ExpectIndependentReadersAgree(before / (std::string(table) + ".DBF"));
    ExpectIndependentReadersAgree(exchange / (std::string(table) + ".DBF"));
  }
  if (TdbfBuilt()) {
    EXPECT_EQ(TdbfTagOrder(exchange / "COUNTSES.DBF", "NSES").size(),
              ReadColumns(exchange.path(), "COUNTSES", {"NSES"}).size());
  }

  for (const int error : {ENOSPC, EIO}) {
    for (int failAt = 1; failAt <= calls; ++failAt) {
      SCOPED_TRACE(::testing::Message() << std::strerror(error) << " at call " << failAt);
      CopyFolder(before.path(), exchange.path());
      FaultEnv faulty(failAt, error);
      faulty.FixClock(kRunMoment);
      const std::string message = RunIntake(exchange.path(), newSchool, faulty);
      ASSERT_TRUE(faulty.Failed());
      const Snapshot after = FolderSnapshot(exchange.path());
      int rebuilt = 0;
      for (const char* table : kTables) {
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
