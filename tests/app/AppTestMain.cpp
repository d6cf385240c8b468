#include <QApplication>
#include <QDesktopServices>
#include <QTest>

#include "app/Translations.h"
#include "tests/app/AppTest.h"
#include "tests/support/ProgramState.h"

namespace tto::apptest {

std::vector<RegisteredTest>& Registry() {
  static std::vector<RegisteredTest> tests;
  return tests;
}

DesktopCatcher::DesktopCatcher() {
  QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

DesktopCatcher::~DesktopCatcher() {
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

}  // namespace tto::apptest

int main(int argc, char** argv) {
  // The window's runs record their intakes in a state folder of the test's own.
  tto::testing::IsolateProgramState();
  // As the program itself starts.
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication app(argc, argv);
  tto::app::LoadQtTranslations(app);
  int failures = 0;
  for (const auto& test : tto::apptest::Registry()) {
    std::unique_ptr<QObject> object = test.make();
    failures += QTest::qExec(object.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
