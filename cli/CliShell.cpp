/*
 * Answers the shell's calls for a command-line run. Each message arrives as program text, is
 * converted by ToTerminalText and is written to stdout or stderr. Warnings are remembered for
 * LastWarning, and information is dropped when quiet. The file dialog is answered from the stored
 * school file, and ExitStatus turns a run's outcome into the process status.
 */
#include "cli/CliShell.h"

#include "base/AnsiText.h"
#include "cli/CommandLine.h"
#include "cli/OutputCheck.h"

namespace tto::cli {

std::string ToTerminalText(std::string_view ansiText) {
  const std::string utf8 = AnsiToUtf8(ansiText);
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only a CR directly followed by LF is dropped, so the pair becomes one newline; a lone CR is
    // kept, so "a\r\nb\r" gives "a\nb\r".
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    text += utf8[i];
  }
  return text;
}

CliShell::CliShell(std::filesystem::path schoolFile, std::ostream& out, std::ostream& err,
                   bool quiet)
    : schoolFile_(std::move(schoolFile)), out_(out), err_(err), quiet_(quiet) {}

std::optional<std::filesystem::path> CliShell::PickSchoolFile() {
  return schoolFile_;
}

void CliShell::ShowMessage(std::string_view ansiText, MessageKind kind) {
  // The warning is stored before any output decision; quiet silences only Information, so warnings
  // still reach stderr.
  if (kind == MessageKind::Warning) lastWarning_ = ansiText;
  if (quiet_ && kind == MessageKind::Information) return;
  std::ostream& stream = kind == MessageKind::Information ? out_ : err_;
  stream << ToTerminalText(ansiText) << '\n';
  Flush(stream);
}

// The summary is printed after the run, with as much detail as the arguments ask for.
void CliShell::ShowCompleted(std::string_view ansiText, std::string_view) {
  out_ << ToTerminalText(ansiText) << '\n';
  Flush(out_);
}

int ExitStatus(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return kExitCompleted;
    case RunOutcome::NoFile:
      return kExitMissingFile;
    case RunOutcome::Error:
      // Error falls through to the shared return, which also covers any value outside the listed
      // outcomes.
      break;
  }
  return kExitRunError;
}

}  // namespace tto::cli
