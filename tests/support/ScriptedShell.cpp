/*
 * A Shell for tests that appends every call to events, in order, as well as to a list of its own
 * kind. Dialog and question answers are taken from the front of their scripts; an empty script
 * cancels the dialog or answers no.
 */
#include "tests/support/ScriptedShell.h"

namespace tto::testing {

std::optional<std::filesystem::path> ScriptedShell::PickSchoolFile() {
  ++dialogsShown;
  events.emplace_back("dialog");
  if (dialogAnswers.empty()) return std::nullopt;
  std::optional<std::filesystem::path> answer = std::move(dialogAnswers.front());
  dialogAnswers.pop_front();
  return answer;
}

void ScriptedShell::ShowMessage(std::string_view ansiText, MessageKind kind) {
  messages.emplace_back(ansiText);
  messageKinds.push_back(kind);
  events.emplace_back("message:" + std::string(ansiText));
}

// One completion therefore adds a single "message:" event, with kind Information.
void ScriptedShell::ShowCompleted(std::string_view ansiText, std::string_view summary) {
  summaries.emplace_back(summary);
  ShowMessage(ansiText, MessageKind::Information);
}

// The answer text is not recorded; only the question is.
bool ScriptedShell::Ask(std::string_view ansiText, std::string_view /*answer*/) {
  questions.emplace_back(ansiText);
  events.emplace_back("ask:" + std::string(ansiText));
  if (askAnswers.empty()) return false;
  const bool answer = askAnswers.front();
  askAnswers.pop_front();
  return answer;
}

void ScriptedShell::SetWaitCursor(bool on) {
  waiting = on;
  events.emplace_back(on ? "wait:on" : "wait:off");
}

void ScriptedShell::CloseMainWindow() {
  ++closes;
  events.emplace_back("close");
}

}  // namespace tto::testing
