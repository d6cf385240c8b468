#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/Shell.h"
#include "os/windows/Win32.h"

namespace tto::winapp {

// How the runs talk to the person in the Win32 window: Windows' own file dialog and
// message box, owned by the main window (inside Velmora's window when hosted), and the
// wait cursor over the window while a run works.
class Win32Shell : public Shell {
 public:
  explicit Win32Shell(HWND window) : window_(window) {}

  std::optional<std::filesystem::path> PickSchoolFile() override;
  void ShowMessage(std::string_view ansiText, MessageKind kind) override;
  void ShowCompleted(std::string_view ansiText, std::string_view summary) override;
  // Windows' message box cannot name its buttons: the question ends asking, and "Aceptar"
  // (OK) is the answer, "Cancelar" the other.
  bool Ask(std::string_view ansiText, std::string_view answer) override;
  void SetWaitCursor(bool waiting) override;
  void CloseMainWindow() override;

  // Whether a run has asked for the wait cursor (the window keeps it while so).
  bool Waiting() const { return waiting_; }

 private:
  HWND window_;
  bool waiting_ = false;
};

}  // namespace tto::winapp
