// Every intake keeps the tables it replaced, outside the exchange folder, and an undo puts
// them back whole or not at all, keeping in turn what it replaces; the history lists every
// run. A damaged copy or a full disk never leaves a mixed set. (UndoProcessTest: a kill, a
// table another program holds, an unwritable state folder.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/AnsiText.h"
#include "core/Generations.h"
#include "core/HistoryText.h"
#include "core/IntakeRecord.h"
#include "core/RunHistory.h"
#include "core/StateFolder.h"
#include "dbase/Table.h"
#include "intake/UndoRun.h"
#include "os/Env.h"
#include "os/EnvWrapper.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/intake/UndoHarness.h"
#include "tests/support/ProgramState.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

// Two intakes leave generation 1 (the empty folder before A) and generation 2 (A's tables, which
// B's intake replaced). Each undo restores one generation and keeps what it replaces under the
// next number: 2 back and 3 kept, then 3 back and 4 kept, then 1 back and 5 kept.
TEST(Undo, PutsBackTheTablesOfTheIntakeBeforeAndAnUndoIsUndoneTheSameWay) {
  TwoIntakes folder;
  const UndoResult first = Undo(folder.exchange.path());
  ASSERT_EQ(first.outcome, RunOutcome::Completed) << first.message;
  EXPECT_EQ(FolderSnapshot(folder.exchange.path()), folder.a);
  EXPECT_EQ(first.summary.RestoredGeneration(), 2);
  EXPECT_EQ(first.summary.KeptGeneration(), 3);
  // The return checks against the school the tables are of again.
  const IntakeRecordLookup record = ReadIntakeRecord(Resolved(folder.exchange));
  ASSERT_TRUE(record.record) << record.problem;
  EXPECT_EQ(record.record->schoolFile, kSchoolA);

  // With no number, the newest generation, 3, holding B's tables, comes back, and A's tables are
  // kept as 4.
  const UndoResult second = Undo(folder.exchange.path());
  ASSERT_EQ(second.outcome, RunOutcome::Completed) << second.message;
  EXPECT_EQ(FolderSnapshot(folder.exchange.path()), folder.b);
  EXPECT_EQ(ReadIntakeRecord(Resolved(folder.exchange)).record->schoolFile, kSchoolB);

  // An older generation by its number: the state before the first intake had no tables.
  const UndoResult third = Undo(folder.exchange.path(), 1);
  ASSERT_EQ(third.outcome, RunOutcome::Completed) << third.message;
  EXPECT_TRUE(FolderSnapshot(folder.exchange.path()).empty());
  EXPECT_FALSE(ReadIntakeRecord(Resolved(folder.exchange)).record);

  const std::vector<RunEntry> runs = ReadRunHistory(Resolved(folder.exchange));
  // Newest first: the three undos, then B's intake, then A's.
  ASSERT_EQ(runs.size(), 5u);
  const char* expected[] = {"undo", "undo", "undo", "intake", "intake"};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].run, expected[i]) << i;
    EXPECT_EQ(runs[i].outcome, "completed") << i;
  }
  EXPECT_EQ(runs[3].schoolFile, kSchoolB);
  EXPECT_EQ(runs[4].schoolFile, kSchoolA);
  EXPECT_NE(runs[4].done.find("7 tablas"), std::string::npos) << runs[4].done;
  const std::vector<Generation> generations = ListGenerations(Resolved(folder.exchange));
  ASSERT_EQ(generations.size(), 5u);
  // The newest generation holds what the third undo replaced and records that the undo restored
  // generation 1.
  EXPECT_EQ(generations[0].number, 5);
  EXPECT_EQ(generations[0].restored, 1);
  const std::string text = HistoryText(folder.exchange.path(), generations, runs);
  EXPECT_NE(text.find("Tablas guardadas"), std::string::npos) << text;
  // The school path is looked for in the form PathToAnsi gives, as the history text holds it.
  EXPECT_NE(text.find(PathToAnsi(kSchoolA)), std::string::npos) << text;
}

// An intake into an empty folder keeps what it replaced as generation 1, so the summary names copy
// 1 and the undo command.
TEST(Undo, TheCompletionSummarySaysWhereThePreviousTablesAreAndHowToPutThemBack) {
  IntakeHarness harness;
  harness.shell.dialogAnswers.push_back(kSchoolA);
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  ASSERT_EQ(harness.shell.summaries.size(), 1u);
  EXPECT_NE(harness.shell.summaries[0].find("Tablas anteriores guardadas en la copia 1"),
            std::string::npos)
      << harness.shell.summaries[0];
  EXPECT_NE(harness.shell.summaries[0].find("transtarvos undo"), std::string::npos);
}

TEST(Undo, CursostDeletedByTheIntakeComesBackAndTablesItAddedGo) {
  IsolateProgramState();
  ScratchFolder exchange;
  exchange.Write("CURSOST.DBF", "Velmora's courses");
  exchange.Write("NOTAS.TXT", "not a table");
  // The snapshot includes NOTAS.TXT, which is not a table, so matching it after the undo shows
  // CURSOST.DBF restored, NOTAS.TXT unchanged and every table the intake added removed.
  const Snapshot before = FolderSnapshot(exchange.path());
  ASSERT_EQ(IntakeMessage(exchange.path(), kSchoolA), "Proceso finalizado");
  ASSERT_FALSE(fs::exists(exchange / "CURSOST.DBF"));
  const UndoResult undone = Undo(exchange.path());
  ASSERT_EQ(undone.outcome, RunOutcome::Completed) << undone.message;
  EXPECT_EQ(FolderSnapshot(exchange.path()), before);
}

// Each case damages generations[0], the newest, generation 2, in a fresh two-intake folder; the
// undo must fail naming copy 2 and the case's reason, with the folder still equal to b.
TEST(Undo, AGenerationMissingAFileOrDamagedIsRefusedWholeAndNothingChanges) {
  struct Case {
    const char* what;
    void (*damage)(const fs::path& generation);
    const char* error;
  };
  const Case cases[] = {
      {"a table missing", [](const fs::path& g) { fs::remove(g / "PROFT.DBF"); }, "PROFT.DBF"},
      {"a table changed",
       [](const fs::path& g) {
         // Overwrites one byte at offset 40 in place, so the file keeps its size and only its
         // content differs.
         std::fstream file(g / "ASIGT.DBF", std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(40);
         file.put('#');
       },
       "dañado"},
      {"the record unreadable",
       [](const fs::path& g) { std::ofstream(g / "generation", std::ios::binary) << "basura\n"; },
       "no es un registro"},
      {"the record cut short",
       [](const fs::path& g) {
         // Keeps the header and the run line but nothing after them.
         std::ofstream(g / "generation", std::ios::binary)
             << "TransTarvosOrdalis generation 1\nRun=intake\n";
       },
       "incompleto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoIntakes folder;
    const std::vector<Generation> generations = ListGenerations(Resolved(folder.exchange));
    ASSERT_EQ(generations.size(), 2u);
    c.damage(generations[0].folder);
    const UndoResult undone = Undo(folder.exchange.path());
    EXPECT_EQ(undone.outcome, RunOutcome::Error);
    EXPECT_NE(undone.message.find("La copia 2 de las tablas no se puede reponer"),
              std::string::npos)
        << undone.message;
    // The reason is searched for in the form Utf8ToAnsi gives, since "dañado" has a non-ASCII
    // letter.
    EXPECT_NE(undone.message.find(Utf8ToAnsi(c.error)), std::string::npos) << undone.message;
    EXPECT_EQ(FolderSnapshot(folder.exchange.path()), folder.b);
  }
}

// An empty folder has no generation; after one intake only generation 1 exists, so 7 is unknown.
TEST(Undo, NothingToUndoAndAnUnknownNumberAreClearErrors) {
  IsolateProgramState();
  ScratchFolder exchange;
  UndoResult undone = Undo(exchange.path());
  EXPECT_EQ(undone.outcome, RunOutcome::Error);
  EXPECT_NE(undone.message.find("No hay tablas guardadas de "), std::string::npos)
      << undone.message;
  ASSERT_EQ(IntakeMessage(exchange.path(), kSchoolA), "Proceso finalizado");
  undone = Undo(exchange.path(), 7);
  EXPECT_EQ(undone.outcome, RunOutcome::Error);
  EXPECT_NE(undone.message.find("No hay ninguna copia 7"), std::string::npos) << undone.message;
}

TEST(Undo, OnlyTheLastTenGenerationsAreKept) {
  IsolateProgramState();
  ScratchFolder exchange;
  // Alternating schools makes each intake replace different tables; twelve intakes make
  // generations 1 to 12.
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(IntakeMessage(exchange.path(), i % 2 == 0 ? kSchoolA : kSchoolB),
              "Proceso finalizado");
  }
  const std::vector<Generation> generations = ListGenerations(ResolvedExchange(exchange.path()));
  ASSERT_EQ(generations.size(), kKeptGenerations);
  // Newest first, so the kept ones run from 12 down to 3 and generations 1 and 2 are gone.
  EXPECT_EQ(generations.front().number, 12);
  EXPECT_EQ(generations.back().number, 3);
}

// The system, except that nothing can be written under one folder: a full disk there.
class FullUnder : public os::EnvWrapper {
 public:
  explicit FullUnder(fs::path folder) : folder_(std::move(folder)) {}
  std::unique_ptr<os::File> Open(const fs::path& path, os::OpenFor how) override {
    // Only opens for writing under the folder fail; reads there and opens elsewhere pass, so the
    // intake can still write the exchange folder.
    if (how.access != os::OpenFor::Access::Read && Under(path)) Full(path);
    return EnvWrapper::Open(path, how);
  }
  void Replace(const fs::path& from, const fs::path& to, const fs::path* keepOldAs) override {
    // A rename into the folder fails too, so a kept generation cannot be completed by moving a
    // file in.
    if (Under(to)) Full(to);
    EnvWrapper::Replace(from, to, keepOldAs);
  }

 private:
  bool Under(const fs::path& path) const {
    // lexically_normal drops . and .. steps, so a path reaching the folder through them still
    // counts as under it.
    const std::string text = path.lexically_normal().string();
    return text.starts_with(folder_.string());
  }
  [[noreturn]] static void Full(const fs::path& path) {
    // Reported as a write that found no space, as a full disk would be.
    throw files::FileError(os::ErrorKind::NoSpace, files::Operation::Write, path);
  }
  fs::path folder_;
};

// Only the second intake runs under FullUnder; the first, run normally, leaves generation 1.
TEST(Undo, AFullDiskWhileKeepingTheTablesLeavesTheIntakeDoneAndTheSummarySaysSo) {
  IsolateProgramState();
  ScratchFolder exchange;
  ASSERT_EQ(IntakeMessage(exchange.path(), kSchoolA), "Proceso finalizado");
  const fs::path generations =
      ExchangeStateFolder(ResolvedExchange(exchange.path())) / "generations";
  IntakeHarness harness;
  harness.state.exchange = ExchangeFolder(exchange.path());
  harness.shell.dialogAnswers.push_back(kSchoolB);
  {
    FullUnder full(generations);
    os::ScopedEnv scoped(full);
    harness.Run();
  }
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  // The tables must match a fresh folder that took B's intake alone: the intake wrote its tables
  // in full although it could not keep the old ones.
  EXPECT_EQ(FolderSnapshot(exchange.path()), [&] {
    ScratchFolder other;
    EXPECT_EQ(IntakeMessage(other.path(), kSchoolB), "Proceso finalizado");
    return FolderSnapshot(other.path());
  }());
  EXPECT_TRUE(harness.state.summary.Has(NoteKind::TablesNotKept))
      << SummaryText(harness.state.summary);
  EXPECT_NE(SummaryText(harness.state.summary).find("no queda espacio"), std::string::npos)
      << SummaryText(harness.state.summary);
  // No generation number is reported, since none was kept.
  EXPECT_FALSE(harness.state.summary.KeptGeneration());
  // Nothing half gathered stays behind.
  EXPECT_EQ(ListGenerations(ResolvedExchange(exchange.path())).size(), 1u);
}

}  // namespace
}  // namespace tto::testing
