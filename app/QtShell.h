#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QString>
#include <QWindow>

#include "core/Shell.h"

class QWidget;
class QDialog;

namespace tto::app {

// The shell of the main window: the file dialog OpenDialogXML, the system's message
// box, the wait cursor and closing the window.
class QtShell : public Shell {
 public:
  explicit QtShell(QWidget& mainWindow);
  ~QtShell() override;
  QtShell(const QtShell&) = delete;
  QtShell& operator=(const QtShell&) = delete;

  // When the main window lives inside a foreign host window, dialogs belong to the host:
  // the window manager keeps them above it and knows whose they are.
  void SetHostWindow(QWindow* host) { host_ = host; }

  std::optional<std::filesystem::path> PickSchoolFile() override;
  void ShowMessage(std::string_view ansiText, MessageKind kind) override;
  // "Proceso finalizado" as the message, the summary below it in the same box.
  void ShowCompleted(std::string_view ansiText, std::string_view summary) override;
  // The system's message box with the answer and "Cancelar"; the answer is the default.
  bool Ask(std::string_view ansiText, std::string_view answer) override;
  void SetWaitCursor(bool waiting) override;
  void CloseMainWindow() override;

  static constexpr const char* kDialogFilter = "*.xml";
  static constexpr const char* kDefaultSuffix = "xml";
  static constexpr const char* kButtonText = "Aceptar";

 private:
  // The system's message box: the message and, when there is one, a text below it.
  void ShowMessageBox(std::string_view ansiText, MessageKind kind, std::string_view below);
  QWidget* DialogParent() const;
  void AttachToHost(QDialog& dialog) const;
  void FitOnScreen(QDialog& dialog) const;

  // Room left around a dialog for the window manager's frame, title bar included.
  static constexpr int kFrameAllowance = 48;

  QWidget& mainWindow_;
  QPointer<QWindow> host_;
  // Like the dialog component it stands for, the dialog remembers the last file picked.
  QString lastPicked_;
  bool waiting_ = false;
};

}  // namespace tto::app
