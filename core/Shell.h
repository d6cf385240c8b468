#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tto {

// What a message tells the person: how a run goes on or ended well, or that something
// stopped it (an error, a missing file).
enum class MessageKind { Information, Warning };

// How a run talks to the person: the window implements it with Qt widgets, the command
// line with its arguments and standard streams, the tests with a script of answers.
class Shell {
 public:
  virtual ~Shell() = default;

  // OpenDialogXML: title "Archivo XML", filter *.xml, default suffix xml. The picked
  // file's full native path, or nothing when the dialog was cancelled.
  virtual std::optional<std::filesystem::path> PickSchoolFile() = 0;
  // A modal message (caption "TransTarvosOrdalis", one button "Aceptar"); program text,
  // CR LF is a line break. Returns once the person has dismissed it.
  virtual void ShowMessage(std::string_view ansiText, MessageKind kind) = 0;
  // The message of a completed run ("Proceso finalizado") with what the run did, short
  // enough to read at a glance (program text, CR LF line breaks), for a shell that shows it
  // below the message. A shell that tells the summary its own way shows the message alone.
  virtual void ShowCompleted(std::string_view ansiText, std::string_view /*summary*/) {
    ShowMessage(ansiText, MessageKind::Information);
  }
  // A question (program text, CR LF breaks) with two buttons: the answer named (program
  // text, "Abrir la guía") and "Cancelar". True when the person chose the answer. A shell
  // that cannot ask shows the text and answers no.
  virtual bool Ask(std::string_view ansiText, std::string_view /*answer*/) {
    ShowMessage(ansiText, MessageKind::Warning);
    return false;
  }
  virtual void SetWaitCursor(bool waiting) = 0;
  // Closes the main window; in hosted mode that writes the result flag and ends the program.
  virtual void CloseMainWindow() = 0;
};

// Shows the wait cursor for one scope, errors included.
class WaitCursor {
 public:
  explicit WaitCursor(Shell& shell) : shell_(shell) { shell_.SetWaitCursor(true); }
  ~WaitCursor() { shell_.SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Shell& shell_;
};

}  // namespace tto
