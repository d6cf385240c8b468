#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include "app/MainForm.h"
#include "app/ProgramParameters.h"
#include "app/TerminationSignals.h"
#include "app/Translations.h"
#include "core/Messages.h"

namespace {

// The program's icon, rendered into the executable's resources at build time; a build
// without the renderer has none and the desktop shows its default.
QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {48, 256}) {
    const QString file = QStringLiteral(":/icons/transtarvosordalis-%1.png").arg(size);
    if (QFile::exists(file)) icon.addFile(file);
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the widgets that must be native get an X window of their own; the rest are drawn
  // into them. Embedding into a foreign window relies on it.
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  const QStringList parameters = tto::app::ProgramParameters(argc, argv);
  QApplication app(argc, argv);
  tto::app::LoadQtTranslations(app);
  QCoreApplication::setApplicationName(QString::fromLatin1(tto::messages::kApplicationTitle));
  // The application name is also the window's X class, which the desktop entry names as
  // StartupWMClass; the desktop file name ties the window to that entry on Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral("transtarvosordalis"));
  QApplication::setWindowIcon(ProgramIcon());

  // For the documentation, the window can save a picture of itself and end.
  const QString screenshot = tto::app::ScreenshotRequest();

  tto::app::TMForm form({parameters, tto::app::TMForm::ExecutableFolder(), nullptr,
                         tto::app::TakeBridgeCall(parameters)});
  QObject::connect(
      &form, &tto::app::TMForm::Closed, &app, [] { QCoreApplication::exit(0); },
      Qt::QueuedConnection);
  // Being told to end (kill, Ctrl+C, the terminal closed) closes the window as a close
  // does, so a hosted window leaves its result flag; then the program ends as the signal
  // would have ended it.
  tto::app::TerminationSignals termination;
  QObject::connect(&termination, &tto::app::TerminationSignals::terminationRequested, &form,
                   [&form] { form.close(); });
  form.show();

  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &form, [&form, screenshot] {
      const bool saved = form.grab().save(screenshot);
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
  const int status = app.exec();
  termination.EndAsTheSignalWould();
  return status;
}
