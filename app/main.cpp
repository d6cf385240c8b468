#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include "app/MainForm.h"
#include "app/ProgramParameters.h"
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
  form.show();

  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &form, [&form, screenshot] {
      const bool saved = form.grab().save(screenshot);
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
