// The main window for people who work it with the keyboard, hear it through a screen
// reader, or use a dark colour scheme: Enter and Space press the focused button, the
// focus shows in every style, every part has a name that says what it does, and the
// titles stay readable on their fixed light gradients.
#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <cmath>
#include <memory>
#include <tuple>

#include "app/FormButton.h"
#include "app/GradientPanel.h"
#include "core/Messages.h"
#include "tests/app/AppTest.h"

namespace tto::apptest {

namespace {

// Relative luminance and contrast ratio as WCAG 2 defines them.
double Luminance(QColor colour) {
  auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour scheme of the dark kind: light text on dark windows and buttons.
QPalette DarkPalette() {
  QPalette dark;
  const QColor window(0x2B, 0x2B, 0x2B);
  const QColor text(0xEE, 0xEE, 0xEE);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
  return dark;
}

// Sets the application's palette for one scope.
class ApplicationPalette {
 public:
  explicit ApplicationPalette(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~ApplicationPalette() { QApplication::setPalette(saved_); }
  ApplicationPalette(const ApplicationPalette&) = delete;
  ApplicationPalette& operator=(const ApplicationPalette&) = delete;

 private:
  QPalette saved_;
};

// The highest contrast between a pixel of the label's place on its panel and the panel's
// gradient in the same row, taken where no component lies (the panel's right edge): the
// contrast of the text's solid strokes.
double TextContrast(QWidget& panel, const QLabel& label) {
  const QImage image = panel.grab().toImage();
  const int backgroundX = image.width() - 2;
  double best = 1.0;
  const QRect place = label.geometry().intersected(image.rect());
  for (int y = place.top(); y <= place.bottom(); ++y) {
    const QColor background = image.pixelColor(backgroundX, y);
    for (int x = place.left(); x <= place.right(); ++x) {
      best = std::max(best, Contrast(image.pixelColor(x, y), background));
    }
  }
  return best;
}

// Pixels of the dotted focus rectangle's path that differ between the button drawn
// with and without the focus, and the lowest contrast of those pixels against the
// button's face beside them.
struct FocusRing {
  int changed = 0;
  double contrast = 0;
};

FocusRing MeasureFocusRing(const QImage& unfocused, const QImage& focused) {
  FocusRing ring{0, 21.0};
  const int inset = app::FormButton::kFocusInset;
  const QRect path = unfocused.rect().adjusted(inset, inset, -inset, -inset);
  auto look = [&](int x, int y) {
    const QColor before = unfocused.pixelColor(x, y);
    const QColor after = focused.pixelColor(x, y);
    if (before == after) return;
    ++ring.changed;
    ring.contrast = std::min(ring.contrast, Contrast(after, before));
  };
  for (int x = path.left(); x <= path.right(); ++x) {
    look(x, path.top());
    look(x, path.bottom());
  }
  for (int y = path.top(); y <= path.bottom(); ++y) {
    look(path.left(), y);
    look(path.right(), y);
  }
  return ring;
}

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

class KeyboardAndReadersTest : public QObject {
  Q_OBJECT

 private slots:
  // Each run tells itself by its first message: the intake, with its dialog cancelled,
  // says "No existe archivo"; the return first reminds which file to pick.
  void enterAndSpacePressTheFocusedButtonOnly_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("firstMessage");
    for (const auto& [name, key, modifiers] :
         {std::tuple{"Return", int(Qt::Key_Return), int(Qt::NoModifier)},
          std::tuple{"keypad Enter", int(Qt::Key_Enter), int(Qt::KeypadModifier)},
          std::tuple{"Space", int(Qt::Key_Space), int(Qt::NoModifier)}}) {
      QTest::addRow("%s on BExportar", name)
          << "BExportar" << key << modifiers << QByteArray(messages::kNoExisteArchivo);
      QTest::addRow("%s on BImportar", name)
          << "BImportar" << key << modifiers << QByteArray(messages::kAbrirFicheroOrdalis);
    }
    QTest::newRow("Alt+Return does nothing")
        << "BExportar" << int(Qt::Key_Return) << int(Qt::AltModifier) << QByteArray();
  }

  void enterAndSpacePressTheFocusedButtonOnly() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, firstMessage);
    FormFixture fixture(QStringList{});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* target = form.findChild<QPushButton*>(button);
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (firstMessage.isEmpty()) {
      // Long enough for a pressed button to have acted.
      QTest::qWait(400);
      QCOMPARE(fixture.shell.dialogsShown, 0);
      QVERIFY(fixture.shell.messages.empty());
    } else {
      // A pressed button shows itself down for a moment, then acts: one run, no more.
      QTRY_COMPARE(fixture.shell.dialogsShown, 1);
      QCOMPARE(QByteArray::fromStdString(fixture.shell.messages.front()), firstMessage);
    }
  }

  void holdingEnterDownStartsOneRun() {
    FormFixture fixture(QStringList{});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* button = form.findChild<QPushButton*>("BExportar");
    button->setFocus(Qt::TabFocusReason);
    QTest::keyPress(button, Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(button, &repeat);
    }
    QTest::keyRelease(button, Qt::Key_Return);
    QTest::qWait(400);
    QCOMPARE(fixture.shell.dialogsShown, 1);
  }

  void theFocusedButtonShowsItsFocusAtOnceInEveryStyle() {
    // No Tab first: the button that has the focus when the window opens shows it.
    FormFixture fixture(QStringList{});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.findChild<QPushButton*>("BExportar"));

    for (const QString& styleName : QStyleFactory::keys()) {
      std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
      for (const char* name : {"BExportar", "BImportar", "Button1", "BClose"}) {
        auto* button = form.findChild<QPushButton*>(name);
        button->setStyle(style.get());
        button->clearFocus();
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::OtherFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        const FocusRing ring = MeasureFocusRing(unfocused, focused);
        const QString where = styleName + QStringLiteral(" ") + QString::fromLatin1(name);
        // A dotted line marks every other pixel of the way round.
        const int inset = app::FormButton::kFocusInset;
        const int path = 2 * (button->width() + button->height() - 4 * inset);
        QVERIFY2(ring.changed >= path * 2 / 5, qPrintable(where + QString::number(ring.changed)));
        // Non-text contrast of at least 3:1 against the face it is drawn on.
        QVERIFY2(ring.contrast >= 3.0,
                 qPrintable(where + QStringLiteral(": %1").arg(ring.contrast)));
        button->setStyle(nullptr);
      }
    }
  }

  void everyPartHasARoleANameAndADescription() {
    struct Part {
      const char* object;
      QAccessible::Role role;
      QString name;
      QString descriptionHas;  // a part of the description
    };
    const std::vector<Part> parts = {
        {"MForm", QAccessible::Window,
         QStringLiteral("Exportar e importar datos entre Velmora y Ordalis"),
         QStringLiteral("entre Ordalis y Velmora")},
        {"Draw3D2", QAccessible::Grouping, QStringLiteral("Exportar a Velmora"),
         QStringLiteral("desde Ordalis hacia Velmora")},
        {"BExportar", QAccessible::Button, QStringLiteral("Exportar a Velmora"),
         QStringLiteral("Aceptar")},
        {"Draw3D3", QAccessible::Grouping, QStringLiteral("Importar de Velmora"),
         QStringLiteral("desde Velmora hacia Ordalis")},
        {"BImportar", QAccessible::Button, QStringLiteral("Importar de Velmora"),
         QStringLiteral("Aceptar")},
        {"Draw3D1", QAccessible::Grouping, QStringLiteral("Ayuda y salida"),
         QStringLiteral("V-1.0")},
        {"Button1", QAccessible::Button, QStringLiteral("F1 Ayuda"), QStringLiteral("ayuda")},
        {"BClose", QAccessible::Button, QStringLiteral("Salir"), QStringLiteral("Cierra")},
    };
    FormFixture fixture(QStringList{});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const Part& part : parts) {
      QObject* object = part.object == QLatin1String("MForm")
                            ? static_cast<QObject*>(&form)
                            : form.findChild<QWidget*>(QString::fromLatin1(part.object));
      QAccessibleInterface* accessible = Accessible(object);
      QVERIFY2(accessible != nullptr, part.object);
      QCOMPARE(accessible->role(), part.role);
      QCOMPARE(accessible->text(QAccessible::Name), part.name);
      QVERIFY2(accessible->text(QAccessible::Description).contains(part.descriptionHas),
               qPrintable(accessible->text(QAccessible::Description)));
    }
    // Alt+S stays the close button's key, and a screen reader tells it.
    auto* close = Accessible(form.findChild<QPushButton*>("BClose"));
    QVERIFY(close->actionInterface() != nullptr);
    QCOMPARE(
        close->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList{QKeySequence(Qt::ALT | Qt::Key_S).toString(QKeySequence::NativeText)});
  }

  void titlesStayReadableAndLabelsKeepTheirColoursInADarkScheme() {
    ApplicationPalette dark(DarkPalette());
    FormFixture fixture(QStringList{});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const auto& [panelName, labelName] :
         {std::pair{"Draw3D2", "Label3"}, std::pair{"Draw3D3", "Label4"}}) {
      auto* panel = form.findChild<QWidget*>(panelName);
      auto* label = form.findChild<QLabel*>(labelName);
      const double contrast = TextContrast(*panel, *label);
      QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(labelName).arg(contrast)));
      QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    auto* version = form.findChild<QLabel*>("Label1");
    QCOMPARE(version->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
  }
};

TTO_REGISTER_APP_TEST(KeyboardAndReadersTest);

}  // namespace tto::apptest

#include "KeyboardAndReadersTest.moc"
