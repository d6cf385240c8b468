#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Shell.h"

namespace tto::testing {

// A shell that answers the file dialog from a script and records what the run showed.
class ScriptedShell : public Shell {
 public:
  // Answers for the next dialogs, in order: a path, or nothing for a cancelled dialog.
  // When the script runs out, the dialog is cancelled.
  std::deque<std::optional<std::filesystem::path>> dialogAnswers;

  // Answers for the next questions, in order; when the script runs out, the answer is no.
  std::deque<bool> askAnswers;

  // What happened, in order: "dialog", "message:<text>", "ask:<text>", "wait:on",
  // "wait:off", "close".
  std::vector<std::string> events;
  std::vector<std::string> questions;     // program text, as asked
  std::vector<std::string> messages;      // program text, as shown
  std::vector<MessageKind> messageKinds;  // of each message, in order
  std::vector<std::string> summaries;     // handed with each completion message, in order
  int dialogsShown = 0;
  int closes = 0;
  bool waiting = false;

  std::optional<std::filesystem::path> PickSchoolFile() override;
  void ShowMessage(std::string_view ansiText, MessageKind kind) override;
  // Records the message as ShowMessage does, and the summary.
  void ShowCompleted(std::string_view ansiText, std::string_view summary) override;
  bool Ask(std::string_view ansiText, std::string_view answer) override;
  void SetWaitCursor(bool on) override;
  void CloseMainWindow() override;
};

}  // namespace tto::testing
