/*
 * Builds the two modal dialogs behind the kept-tables actions: a question box whose answer is true
 * only when the undo button was clicked, and a read-only, unwrapped, fixed-width view of the
 * history text. Each builds its dialog on the stack and calls exec(), so each call blocks until
 * the dialog closes.
 */
#include "app/KeptTablesDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MessageBoxLook.h"
#include "app/ProgramText.h"
#include "app/WindowTexts.h"
#include "core/HistoryText.h"
#include "core/Messages.h"

namespace tto::app {

bool ConfirmUndo(QWidget* parent, const Generation& generation) {
  QMessageBox box(QMessageBox::Question, FromProgramText(texts::kUndoTitle),
                  FromProgramText(UndoQuestion(generation)), QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("UndoQuestion"));
  box.setTextFormat(Qt::PlainText);
  QPushButton* undo = box.addButton(FromProgramText(texts::kUndoButton), QMessageBox::AcceptRole);
  undo->setObjectName(QStringLiteral("UndoButton"));
  QPushButton* cancel =
      box.addButton(FromProgramText(texts::kCancelButton), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  // Putting tables back is not what Enter alone should do.
  box.setDefaultButton(cancel);
  // Escape clicks the cancel button, so leaving with the keyboard also answers no.
  box.setEscapeButton(cancel);
  box.exec();
  // Any way out other than the undo button returns false.
  return box.clickedButton() == undo;
}

void ShowHistoryDialog(QWidget* parent, std::string_view ansiText) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("HistoryDialog"));
  dialog.setWindowTitle(FromProgramText(texts::kHistoryTitle));
  // The layout and widgets end up owned by the stack dialog and are deleted with it when the
  // function returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QPlainTextEdit(
      FromProgramText(ansiText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  text->setObjectName(QStringLiteral("HistoryText"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setAccessibleName(FromProgramText(texts::kHistoryTitle));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* close =
      buttons->addButton(FromProgramText(texts::kCloseButton), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("CloseButton"));
  // The close button has the reject role, so its click ends exec().
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(760, 420);
  dialog.exec();
}

}  // namespace tto::app
