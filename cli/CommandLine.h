#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tto::cli {

enum class Command {
  Intake,
  Return,
  Check,
  Undo,
  History,
  Dump,
  Where,
  InstallBridge,
  Help,
  Version
};

// One call of `transtarvos`, as its arguments give it.
struct Invocation {
  Command command = Command::Help;
  // --exchange DIR: the exchange folder, instead of looking for Velmora's C:\ZTEMP.
  std::optional<std::filesystem::path> exchange;
  // The school file (intake, return, check), the table name or .DBF path (dump), or Velmora's
  // folder (install-bridge), the generation to put back (undo: empty for the newest).
  std::string operand;
  // --quiet: only the run's message, no summary (intake, return, check, undo).
  bool quiet = false;
  // --report FILE: the summary as JSON too (intake, return, check, undo), or the history
  // as JSON (history).
  std::optional<std::filesystem::path> report;
  // --all: the printed summary shows every example of each note, not the first few
  // (intake, return; check always shows them all).
  bool allExamples = false;
};

// Arguments that make no call; the text (program text) says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Exit statuses.
inline constexpr int kExitCompleted = 0;    // the run completed ("Proceso finalizado")
inline constexpr int kExitRunError = 1;     // the run ended with an error
inline constexpr int kExitMissingFile = 2;  // the school file (or SOLUC) does not exist
inline constexpr int kExitNotes = 3;        // check: an intake would complete with notes
// The run completed (or check ran) but its --report or its printed summary could not be
// written (the reason is on stderr).
inline constexpr int kExitOutputLost = 4;
inline constexpr int kExitUsage = 64;  // the arguments make no call

// Parses the arguments (UTF-8) after the program's name; throws UsageError.
Invocation ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help (program text).
std::string HelpText();

}  // namespace tto::cli
