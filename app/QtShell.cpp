#include "app/QtShell.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "app/MessageBoxLook.h"
#include "app/PathText.h"
#include "app/ProgramText.h"
#include "app/SchoolFolderMemory.h"
#include "app/WindowTexts.h"
#include "core/Messages.h"

namespace tto::app {

QtShell::QtShell(QWidget& mainWindow) : mainWindow_(mainWindow) {}

QtShell::~QtShell() {
  if (waiting_) QApplication::restoreOverrideCursor();
}

QWidget* QtShell::DialogParent() const {
  return host_ ? nullptr : &mainWindow_;
}

void QtShell::AttachToHost(QDialog& dialog) const {
  if (!host_) return;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.winId();
  if (QWindow* window = dialog.windowHandle()) window->setTransientParent(host_);
}

void QtShell::FitOnScreen(QDialog& dialog) const {
  // The screen the main window is on (the host's, when it lives in one), less a margin
  // for the frame the window manager adds: a dialog larger than that would put its
  // buttons out of reach.
  const QWidget& anchor = mainWindow_;
  QScreen* screen = anchor.screen() != nullptr ? anchor.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QSize room = screen->availableGeometry().size() - QSize(kFrameAllowance, kFrameAllowance);
  dialog.setMaximumSize(room.expandedTo(dialog.minimumSizeHint()));
  dialog.resize(dialog.sizeHint().boundedTo(dialog.maximumSize()));
}

std::optional<std::filesystem::path> QtShell::PickSchoolFile() {
  QFileDialog dialog(DialogParent(), FromProgramText(texts::kFileDialogTitle));
  dialog.setObjectName(QStringLiteral("OpenDialogXML"));
  // Qt's own dialog everywhere: it can be tied to a foreign host window and looks the same
  // on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A name that does not exist is accepted, as before; the run itself says "No existe
  // archivo" for it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromLatin1(kDialogFilter));
  dialog.setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
  // The file picked in this session, or else the folder of the school file picked last
  // time, remembered from one start to the next.
  if (lastPicked_.isEmpty()) {
    dialog.setDirectory(RememberedSchoolFolder());
  } else {
    dialog.selectFile(lastPicked_);
  }
  AttachToHost(dialog);
  FitOnScreen(dialog);

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  lastPicked_ = files.front();
  RememberSchoolFolder(lastPicked_);
  return PathFromQString(lastPicked_);
}

void QtShell::ShowMessage(std::string_view ansiText, MessageKind kind) {
  ShowMessageBox(ansiText, kind, {});
}

void QtShell::ShowCompleted(std::string_view ansiText, std::string_view summary) {
  ShowMessageBox(ansiText, MessageKind::Information, summary);
}

void QtShell::ShowMessageBox(std::string_view ansiText, MessageKind kind, std::string_view below) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(messages::kApplicationTitle),
                  FromProgramText(ansiText), QMessageBox::NoButton, DialogParent());
  box.setTextFormat(Qt::PlainText);
  if (!below.empty()) PutTextBelow(box, FromProgramText(below).trimmed(), mainWindow_.font());
  DressMessageBox(box, mainWindow_.font(), kind);
  QPushButton* accept = box.addButton(QString::fromLatin1(kButtonText), QMessageBox::AcceptRole);
  box.setDefaultButton(accept);
  box.setEscapeButton(accept);
  AttachToHost(box);
  box.exec();
}

bool QtShell::Ask(std::string_view ansiText, std::string_view answer) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(messages::kApplicationTitle),
                  FromProgramText(ansiText), QMessageBox::NoButton, DialogParent());
  box.setTextFormat(Qt::PlainText);
  DressMessageBox(box, mainWindow_.font(), MessageKind::Warning);
  QPushButton* yes = box.addButton(FromProgramText(answer), QMessageBox::AcceptRole);
  QPushButton* no = box.addButton(FromProgramText(texts::kCancel), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  AttachToHost(box);
  box.exec();
  return box.clickedButton() == yes;
}

void QtShell::SetWaitCursor(bool waiting) {
  if (waiting == waiting_) return;
  waiting_ = waiting;
  if (waiting) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void QtShell::CloseMainWindow() {
  mainWindow_.close();
}

}  // namespace tto::app
