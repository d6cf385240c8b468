#pragma once

// One run of either direction as the window starts it, for the run targets.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "fuzz/FuzzSupport.h"

namespace tto::fuzzing {

// Runs run (RunIntake or RunReturn) once with a fresh state on the exchange
// folder, the dialog answered with the school file. Fails when the run left any of the
// tables held, or found no school file. Answers whether the run completed; lastMessage,
// when given, receives the last message the run showed.
inline bool RunCompleted(RunOutcome (*run)(RunState&, Shell&),
                         const std::filesystem::path& schoolFile,
                         const std::filesystem::path& exchange,
                         const std::vector<std::string_view>& tables,
                         std::string* lastMessage = nullptr) {
  // Intakes record themselves in a state folder of the process, never the fuzzing
  // person's own.
  static const Scratch state("state");
  static const bool isolated = ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1) == 0;
  (void)isolated;
  FuzzShell shell(schoolFile);
  RunOutcome outcome;
  {
    RunState state;
    state.exchange = ExchangeFolder(exchange);
    outcome = run(state, shell);
  }
  RequireTablesFree(exchange, tables);
  if (lastMessage != nullptr) *lastMessage = shell.messages.empty() ? "" : shell.messages.back();
  Require(outcome != RunOutcome::NoFile, "a run found no file where there was one");
  return outcome == RunOutcome::Completed;
}

}  // namespace tto::fuzzing
