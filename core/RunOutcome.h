#pragma once

#include <string_view>

namespace tto {

// How a run ended: the front ends take what follows from it (the command line its exit
// status), never from the texts the run showed.
enum class RunOutcome {
  Completed,  // "Proceso finalizado"
  NoFile,     // the school file (or, for the return, SOLUC) was not there
  Error,      // an error ended the run; its text was shown
};

// The outcome's word in reports and in the history: "completed", "nofile", "error".
constexpr std::string_view OutcomeWord(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return "completed";
    case RunOutcome::NoFile:
      return "nofile";
    case RunOutcome::Error:
      break;
  }
  return "error";
}

}  // namespace tto
