#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/RunOutcome.h"
#include "core/Shell.h"

namespace tto::cli {

// The shell of the command line: the file dialog is answered with the school file of the
// arguments, messages go to the standard streams in UTF-8 (information to stdout,
// everything else to stderr). Quiet (--quiet), only the run's own end is said: its
// "Proceso finalizado" or what stopped it, not the information on the way (the return's
// reminder of which file to pick: here the file was given).
class CliShell : public Shell {
 public:
  CliShell(std::filesystem::path schoolFile, std::ostream& out, std::ostream& err,
           bool quiet = false);

  std::optional<std::filesystem::path> PickSchoolFile() override;
  void ShowMessage(std::string_view ansiText, MessageKind kind) override;
  void ShowCompleted(std::string_view ansiText, std::string_view summary) override;
  void SetWaitCursor(bool) override {}
  // There is no window; the run ends when its call returns.
  void CloseMainWindow() override {}

  // The text of the last warning shown (a run's error, program text); empty when none.
  const std::string& LastWarning() const { return lastWarning_; }

 private:
  std::string lastWarning_;
  std::filesystem::path schoolFile_;
  std::ostream& out_;
  std::ostream& err_;
  bool quiet_;
};

// 0 completed, 2 a file missing, 1 an error.
int ExitStatus(RunOutcome outcome);

// Program text as the terminal shows it: UTF-8, a CR LF pair a newline.
std::string ToTerminalText(std::string_view ansiText);

}  // namespace tto::cli
