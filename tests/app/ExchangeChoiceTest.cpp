// The exchange folder in the window: the question when several Wine prefixes hold one, the
// choice remembered from one start to the next, F2 and the panels' context menu, the
// panels' tooltip, and hosted mode, where nothing is searched.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ExchangeChoiceDialog.h"
#include "app/PathText.h"
#include "core/Messages.h"
#include "tests/app/AppTest.h"
#include "tests/support/FakeHome.h"

namespace tto::apptest {

namespace {

using app::ExchangeChoiceDialog;

QPushButton* Button(app::TMForm& form, const char* name) {
  return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

QWidget* Panel(app::TMForm& form, const char* name) {
  return form.findChild<QWidget*>(QString::fromLatin1(name));
}

QString Native(const std::filesystem::path& path) {
  return app::QStringFromPath(path);
}

// What the question showed, and the row to pick (-1: cancel).
struct Question {
  QStringList rows;
  int current = -1;
};

std::shared_ptr<bool> Answer(Question& seen, int pick) {
  return WhenModal<ExchangeChoiceDialog>([&seen, pick](ExchangeChoiceDialog* dialog) {
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ExchangeList"));
    for (int i = 0; i < list->count(); ++i) seen.rows << list->item(i)->text();
    seen.current = list->currentRow();
    if (pick < 0) {
      dialog->reject();
      return;
    }
    list->setCurrentRow(pick);
    dialog->findChild<QPushButton*>(QStringLiteral("ExchangeAccept"))->click();
  });
}

// Fails the test, instead of hanging it, when the question shows while in scope.
class NoQuestion {
 public:
  NoQuestion() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<ExchangeChoiceDialog*>(QApplication::activeModalWidget())) {
        asked_ = true;
        dialog->reject();
      }
    });
    timer_.start(10);
  }
  bool Asked() const { return asked_; }

 private:
  QTimer timer_;
  bool asked_ = false;
};

bool TipsSay(app::TMForm& form, const QString& text) {
  return Panel(form, "Draw3D2")->toolTip().contains(text) &&
         Panel(form, "Draw3D3")->toolTip().contains(text);
}

}  // namespace

class ExchangeChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void intakeAsksWhichOfTwoPrefixesAndWritesTheTablesThere() {
    testing::FakeHome home;
    const std::filesystem::path old =
        home.MakePrefix(home / ".local/share/bottles/bottles/Antiguo", "ztemp");
    const std::filesystem::path velmora = home.MakePrefix(home / ".cxoffice/Velmora");
    home.PutTable(velmora, "SOLUC.DBF", 1772710200);
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(TipsSay(form, QStringLiteral("sin decidir")));

    fixture.shell.dialogAnswers.push_back(std::filesystem::path(TTO_FIXTURES_DIR) /
                                          "school/realistic.xml");
    Question question;
    const auto asked = Answer(question, 0);
    QTest::mouseClick(Button(form, "BExportar"), Qt::LeftButton);

    QVERIFY(*asked);
    QCOMPARE(question.rows.size(), 2);
    QCOMPARE(question.rows[0], QStringLiteral("Bottles «Antiguo», sin tablas\n") + Native(old));
    QVERIFY2(question.rows[1].startsWith(QStringLiteral("CrossOver «Velmora», tablas del ")),
             qPrintable(question.rows[1]));
    // Velmora worked last in the CrossOver bottle: the question offers it first.
    QCOMPARE(question.current, 1);
    QCOMPARE(fixture.shell.events.front(), std::string("dialog"));
    QCOMPARE(fixture.shell.messages, std::vector<std::string>{messages::kProcesoFinalizado});
    QVERIFY(std::filesystem::exists(old / "ASIGT.DBF"));
    QVERIFY(!std::filesystem::exists(velmora / "ASIGT.DBF"));
    QVERIFY(TipsSay(form, Native(old)));
    QVERIFY(TipsSay(form, QStringLiteral("Elegida por: la elección hecha en la ventana")));
    QVERIFY(TipsSay(form, QStringLiteral("Prefijo: Bottles «Antiguo»")));

    // Asked once: the next run goes to the same folder.
    NoQuestion noQuestion;
    fixture.shell.dialogAnswers.push_back(std::filesystem::path(TTO_FIXTURES_DIR) /
                                          "school/realistic.xml");
    QTest::mouseClick(Button(form, "BExportar"), Qt::LeftButton);
    QVERIFY(!noQuestion.Asked());
    QVERIFY(!std::filesystem::exists(velmora / "ASIGT.DBF"));
  }

  void theChoiceOutlivesTheWindowAndF2OrTheContextMenuOfferItAgain() {
    testing::FakeHome home;
    const std::filesystem::path first = home.MakePrefix(home / ".wine");
    const std::filesystem::path second = home.MakePrefix(home / ".PlayOnLinux/wineprefix/v");
    {
      FormFixture fixture({});
      app::TMForm& form = *fixture.form;
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      Question question;
      const auto asked = Answer(question, 1);
      QTest::keyClick(&form, Qt::Key_F2);
      QVERIFY(*asked);
      QCOMPARE(question.rows.size(), 2);
      QVERIFY(TipsSay(form, Native(second)));
    }

    // Another start: the remembered folder, without a question.
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(TipsSay(form, Native(second)));
    QVERIFY(
        TipsSay(form, QStringLiteral("Elegida por: la elección recordada de una vez anterior")));
    {
      NoQuestion noQuestion;
      fixture.shell.dialogAnswers.push_back(std::filesystem::path(TTO_FIXTURES_DIR) /
                                            "school/realistic.xml");
      QTest::mouseClick(Button(form, "BExportar"), Qt::LeftButton);
      QVERIFY(!noQuestion.Asked());
    }
    QVERIFY(std::filesystem::exists(second / "ASIGT.DBF"));
    QVERIFY(!std::filesystem::exists(first / "ASIGT.DBF"));

    // The panels' context menu holds the same choice; cancelled, nothing changes.
    auto* action = form.findChild<QAction*>(QStringLiteral("ExchangeAction"));
    QVERIFY(action != nullptr);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F2));
    for (const char* panel : {"Draw3D2", "Draw3D3"}) {
      QCOMPARE(Panel(form, panel)->contextMenuPolicy(), Qt::ActionsContextMenu);
      QVERIFY(Panel(form, panel)->actions().contains(action));
    }
    Question again;
    const auto offered = Answer(again, -1);
    action->trigger();
    QVERIFY(*offered);
    QCOMPARE(again.current, 1);
    QVERIFY(TipsSay(form, Native(second)));
  }

  // A prefix elsewhere (none of the known places) is chosen with "Otra carpeta…": the
  // prefix stands for its C:\ZTEMP.
  void anotherFolderChosenAsAPrefixMeansItsZtemp() {
    testing::FakeHome home;
    const std::filesystem::path elsewhere = home.MakePrefix(home / "Juegos/velmora", "ztemp");
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    int rows = -1;
    bool acceptable = true;
    const auto asked = WhenModal<ExchangeChoiceDialog>([&](ExchangeChoiceDialog* dialog) {
      rows = dialog->findChild<QListWidget*>(QStringLiteral("ExchangeList"))->count();
      auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("ExchangeAccept"));
      acceptable = accept->isEnabled();
      WhenModal<QFileDialog>([&](QFileDialog* files) {
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(Native(home / "Juegos/velmora"));
        static_cast<QDialog*>(files)->accept();
      });
      dialog->findChild<QPushButton*>(QStringLiteral("ExchangeOther"))->click();
      accept->click();
    });
    QTest::keyClick(&form, Qt::Key_F2);

    QVERIFY(*asked);
    QCOMPARE(rows, 0);
    QVERIFY(!acceptable);
    QCOMPARE(form.State().exchange.Folder(), std::optional<std::filesystem::path>(elsewhere));
    QCOMPARE(form.State().exchange.Rule(), std::optional<ExchangeRule>(ExchangeRule::Chosen));
    QVERIFY(TipsSay(form, Native(elsewhere)));
  }

  void hostedNothingIsSearchedAndF2ShowsVelmorasFolder() {
    testing::FakeHome home;
    home.MakePrefix(home / ".cxoffice/A");
    home.MakePrefix(home / ".cxoffice/B");
    FormFixture fixture({"exportar", "0"});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString wine = Native(home / ".wine/dosdevices/c:/ZTEMP");
    QVERIFY(TipsSay(form, wine));
    QVERIFY(!TipsSay(form, QStringLiteral("F2")));

    NoQuestion noQuestion;
    QTest::keyClick(&form, Qt::Key_F2);
    QVERIFY(!noQuestion.Asked());
    QCOMPARE(fixture.shell.messages.size(), std::size_t(1));
    QVERIFY(QString::fromLatin1(fixture.shell.messages[0].c_str()).contains(wine));
    QCOMPARE(form.State().exchange.Rule(), std::optional<ExchangeRule>(ExchangeRule::WineDefault));
  }
};

TTO_REGISTER_APP_TEST(ExchangeChoiceTest);

}  // namespace tto::apptest

#include "ExchangeChoiceTest.moc"
