/*
 * Gives the undo tests a one-call undo and a folder that has had two intakes to undo. Undo builds
 * a fresh RunState pointed at the exchange folder, runs RunUndo through a ScriptedShell, and
 * returns the outcome, the shell's last message and the run's summary. TwoIntakes isolates program
 * state, then runs school A's intake and school B's, snapshotting the folder after each: a is what
 * an undo should put back, b is what it replaces.
 */
#pragma once

// Undo runs on exchange folders that have had intakes of two schools.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "core/RunSummary.h"
#include "core/StateFolder.h"
#include "intake/UndoRun.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedShell.h"

namespace tto::testing {

using Snapshot = std::map<std::string, std::string>;

inline const std::filesystem::path kSchoolA =
    std::filesystem::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";
inline const std::filesystem::path kSchoolB =
    std::filesystem::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";

struct UndoResult {
  RunOutcome outcome;
  std::string message;
  RunSummary summary;
};

inline UndoResult Undo(const std::filesystem::path& exchange,
                       std::optional<int> generation = std::nullopt) {
  RunState state;
  state.exchange = ExchangeFolder(exchange);
  ScriptedShell shell;
  const RunOutcome outcome = RunUndo(state, shell, generation);
  // The message is empty when the shell recorded none, so tests can search it either way.
  return {outcome, shell.messages.empty() ? std::string() : shell.messages.back(), state.summary};
}

inline std::filesystem::path Resolved(const ScratchFolder& folder) {
  return ResolvedExchange(folder.path());
}

// An exchange folder that has had school A's intake, then school B's.
struct TwoIntakes {
  ScratchFolder exchange;
  Snapshot a;
  Snapshot b;
  TwoIntakes() {
    // Runs before both intakes so their kept tables and history go to the state it sets up.
    IsolateProgramState();
    EXPECT_EQ(IntakeMessage(exchange.path(), kSchoolA), "Proceso finalizado");
    a = FolderSnapshot(exchange.path());
    EXPECT_EQ(IntakeMessage(exchange.path(), kSchoolB), "Proceso finalizado");
    b = FolderSnapshot(exchange.path());
    // If the two schools gave the same tables, a test could not tell a restore from no change.
    EXPECT_NE(a, b);
  }
};

}  // namespace tto::testing
