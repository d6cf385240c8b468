// The exchange folder in the window: the question when several Wine prefixes hold one (and
// when none does), "Otra carpeta…", the choice remembered from one start to the next, F2 and
// the panels' context menu (choosing the folder, opening it), the panels' tooltip, and
// hosted mode, where nothing is searched.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <optional>

#include "app/ExchangeChoiceDialog.h"
#include "app/PathText.h"
#include "core/Messages.h"
#include "tests/app/AppTest.h"
#include "tests/support/FakeHome.h"

namespace tto::apptest {

namespace {

using app::ExchangeChoiceDialog;

// Searches all of the form's descendants by object name, since findChild is recursive, and answers
// null when no button has that name.
QPushButton* Button(app::TMForm& form, const char* name) {
  return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Used for the two panels Draw3D2 and Draw3D3, whose tooltips, context-menu policy and actions the
// tests read.
QWidget* Panel(app::TMForm& form, const char* name) {
  return form.findChild<QWidget*>(QString::fromLatin1(name));
}

// Expected texts go through app::QStringFromPath rather than path::string(), so paths are compared
// as the same kind of QString the form is handed.
QString Native(const std::filesystem::path& path) {
  return app::QStringFromPath(path);
}

// What the question showed, and the row to pick (-1: cancel).
struct Question {
  // Each list item's text, in the order the dialog listed them.
  QStringList rows;
  // The row selected when the dialog showed, read before any pick changes it; stays -1 if the
  // dialog never showed.
  int current = -1;
};

// The handler captures seen by reference, so the Question must outlive the dialog; the callers
// keep it on the stack past the click that opens it. The returned flag is true only once the
// dialog has shown, so a test can tell "never asked" from "asked and cancelled".
std::shared_ptr<bool> Answer(Question& seen, int pick) {
  return WhenModal<ExchangeChoiceDialog>([&seen, pick](ExchangeChoiceDialog* dialog) {
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ExchangeList"));
    for (int i = 0; i < list->count(); ++i) seen.rows << list->item(i)->text();
    seen.current = list->currentRow();
    // Cancels without touching the selection, so cancelling leaves the form's exchange choice as
    // it was, which the context-menu check relies on.
    if (pick < 0) {
      dialog->reject();
      return;
    }
    // The row is selected before Accept is clicked, because Accept takes whatever row is current.
    list->setCurrentRow(pick);
    dialog->findChild<QPushButton*>(QStringLiteral("ExchangeAccept"))->click();
  });
}

// Fails the test, instead of hanging it, when the question shows while in scope.
class NoQuestion {
 public:
  // Polls the active modal widget every 10 ms. The timer is a member, so polling stops when the
  // object goes out of scope, and a question shown later is no longer rejected.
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

// Answers the question about an unusual folder while in scope, and keeps what it said.
class UnusualFolderQuestion {
 public:
  // Acts only on the message box named UnusualExchangeQuestion, so the exchange dialog and the
  // file dialog stay with their WhenModal handlers. An empty Text() afterwards means the question
  // never showed.
  explicit UnusualFolderQuestion(bool use) {
    QObject::connect(&timer_, &QTimer::timeout, [this, use] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->objectName() != QStringLiteral("UnusualExchangeQuestion")) return;
      text_ = box->text();
      // True only when the box has a default button and it is not UseThisFolder; a box without a
      // default button counts as false.
      cancelWasDefault_ =
          box->defaultButton() != nullptr &&
          box->defaultButton() != box->findChild<QPushButton*>(QStringLiteral("UseThisFolder"));
      if (use) {
        box->findChild<QPushButton*>(QStringLiteral("UseThisFolder"))->click();
      } else {
        // Declining goes through the default button, the button a person pressing Enter would hit.
        box->defaultButton()->click();
      }
    });
    timer_.start(10);
  }
  const QString& Text() const { return text_; }
  bool CancelWasDefault() const { return cancelWasDefault_; }

 private:
  QTimer timer_;
  QString text_;
  bool cancelWasDefault_ = false;
};

// Both panels must carry the text: one matching tooltip is not enough.
bool TipsSay(app::TMForm& form, const QString& text) {
  return Panel(form, "Draw3D2")->toolTip().contains(text) &&
         Panel(form, "Draw3D3")->toolTip().contains(text);
}

}  // namespace

class ExchangeChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  // Two prefixes, and only the CrossOver one holds SOLUC.DBF. The dialog preselects that one, and
  // the test picks the other, the Bottles one, to check that the pick, not the preselection,
  // decides where the tables go.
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
    // Before any run has chosen a folder, the tooltips say it is undecided.
    QVERIFY(TipsSay(form, QStringLiteral("sin decidir")));

    // The scripted shell's answer to the school-file dialog: the realistic school fixture.
    fixture.shell.dialogAnswers.push_back(std::filesystem::path(TTO_FIXTURES_DIR) /
                                          "school/realistic.xml");
    Question question;
    // Registered before the click, because the click does not return until the modal question
    // closes; WhenModal's timer fires inside that nested loop.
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

  // Row 1 is picked in the first window, and a second fixture then builds a second form, which
  // must start on that folder without asking.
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
    // Cancels at once: the check is only that the dialog offers the remembered folder (row 1) as
    // current, and that the tooltips keep it afterwards.
    const auto offered = Answer(again, -1);
    action->trigger();
    QVERIFY(*offered);
    QCOMPARE(again.current, 1);
    QVERIFY(TipsSay(form, Native(second)));
  }

  // With no known prefix holding C:\ZTEMP, the question says where it looked instead of
  // showing an empty list, and "Otra carpeta…" starts at home with hidden folders shown.
  // A prefix elsewhere (none of the known places) stands for its C:\ZTEMP.
  void noneFoundSaysWhereAndAnotherFolderChosenAsAPrefixMeansItsZtemp() {
    testing::FakeHome home;
    // A prefix outside the known places, so the search finds nothing and the list is empty.
    const std::filesystem::path elsewhere = home.MakePrefix(home / "Juegos/velmora", "ztemp");
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Each value starts opposite to what is expected, so if the handler never runs the checks
    // below fail instead of passing by default.
    int rows = -1;
    bool listShown = true;
    bool acceptable = true;
    bool otherIsDefault = false;
    QString question;
    QString startFolder;
    bool hiddenShown = false;
    const auto asked = WhenModal<ExchangeChoiceDialog>([&](ExchangeChoiceDialog* dialog) {
      auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ExchangeList"));
      rows = list->count();
      listShown = list->isVisible();
      question = dialog->findChild<QLabel*>(QStringLiteral("ExchangeQuestion"))->text();
      auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("ExchangeAccept"));
      auto* other = dialog->findChild<QPushButton*>(QStringLiteral("ExchangeOther"));
      acceptable = accept->isEnabled();
      otherIsDefault = other->isDefault();
      // Registered before other->click(), because that click opens the modal file dialog and
      // blocks until it closes.
      WhenModal<QFileDialog>([&](QFileDialog* files) {
        startFolder = files->directory().absolutePath();
        hiddenShown = files->filter().testFlag(QDir::Hidden);
        // Types the prefix's root, not its exchange folder, into the file dialog's name field; the
        // check at the end expects the exchange folder MakePrefix answered.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(Native(home / "Juegos/velmora"));
        static_cast<QDialog*>(files)->accept();
      });
      other->click();
      // Clicked once the file dialog has closed, when the folder picked there is what the dialog
      // holds.
      accept->click();
    });
    QTest::keyClick(&form, Qt::Key_F2);

    QVERIFY(*asked);
    QCOMPARE(rows, 0);
    QVERIFY(!listShown);
    QVERIFY(!acceptable);
    QVERIFY(otherIsDefault);
    QVERIFY2(question.startsWith(QStringLiteral(
                 "No existe la carpeta de intercambio C:\\ZTEMP en ning\u00FAn prefijo de Wine "
                 "conocido. Se ha buscado en:")),
             qPrintable(question));
    // The place names are compared as written, "*" included.
    for (const char* place : {".wine", ".local/share/bottles/bottles/*", ".cxoffice/*"}) {
      QVERIFY2(question.contains(Native(home / place)), place);
    }
    QVERIFY(question.contains(QStringLiteral("Otra carpeta")));
    QCOMPARE(startFolder, Native(home.path()));
    QVERIFY(hiddenShown);
    QCOMPARE(form.State().exchange.Folder(), std::optional<std::filesystem::path>(elsewhere));
    QCOMPARE(form.State().exchange.Rule(), std::optional<ExchangeRule>(ExchangeRule::Chosen));
    QVERIFY(TipsSay(form, Native(elsewhere)));
  }

  // "Otra carpeta…" asks before taking a folder that looks like no exchange folder: one
  // that is no prefix, is not called ZTEMP and holds none of Velmora's tables.
  void anotherFolderThatLooksLikeNoExchangeFolderIsAskedFor_data() {
    // A value of "prefix" is a marker rather than a file name: the folder is made into a prefix
    // instead.
    QTest::addColumn<QString>("picked");  // under the home folder
    QTest::addColumn<QString>("file");    // put into it first, or empty
    QTest::addColumn<bool>("questionAsked");
    QTest::addColumn<bool>("answerUse");
    QTest::addColumn<QString>("chosen");  // under the home folder; empty: none
    QTest::newRow("the desktop, declined") << "Escritorio"
                                           << "notas.txt" << true << false << QString();
    QTest::newRow("the desktop, used all the same") << "Escritorio"
                                                    << "notas.txt" << true << true << "Escritorio";
    QTest::newRow("a folder called Ztemp")
        << "copia/Ztemp" << QString() << false << false << "copia/Ztemp";
    // Both this row and the next use lower or mixed case for Velmora's table names, and neither
    // asks, so the table names are recognised whatever their case.
    QTest::newRow("a folder with soluc.dbf") << "velmora-datos"
                                             << "soluc.dbf" << false << false << "velmora-datos";
    QTest::newRow("a folder with a working table")
        << "velmora-datos"
        << "Asigt.DBF" << false << false << "velmora-datos";
    // A dBase table that is not one of Velmora's still counts as unusual.
    QTest::newRow("a folder with another dBase table")
        << "contabilidad"
        << "CLIENTES.DBF" << true << false << QString();
    // The folder picked is the prefix root; the choice expected is the ZTEMP path inside it, which
    // the prefix does not hold yet.
    QTest::newRow("a prefix without ZTEMP yet")
        << "prefijo"
        << "prefix" << false << false << "prefijo/dosdevices/c:/ZTEMP";
  }

  void anotherFolderThatLooksLikeNoExchangeFolderIsAskedFor() {
    QFETCH(QString, picked);
    QFETCH(QString, file);
    QFETCH(bool, questionAsked);
    QFETCH(bool, answerUse);
    QFETCH(QString, chosen);
    testing::FakeHome home;
    const std::filesystem::path folder = home / picked.toStdString();
    if (file == QStringLiteral("prefix")) {
      home.MakePrefix(folder, "");
    } else {
      std::filesystem::create_directories(folder);
      if (!file.isEmpty()) std::ofstream(folder / file.toStdString()) << "x";
    }
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Created before F2 so its polling runs inside the nested loops of both dialogs.
    UnusualFolderQuestion question(answerUse);
    const auto shown = WhenModal<ExchangeChoiceDialog>([&](ExchangeChoiceDialog* dialog) {
      WhenModal<QFileDialog>([&](QFileDialog* files) {
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Native(folder));
        static_cast<QDialog*>(files)->accept();
      });
      dialog->findChild<QPushButton*>(QStringLiteral("ExchangeOther"))->click();
      auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("ExchangeAccept"));
      // When no folder was taken, Accept can stay disabled; rejecting then ends the dialog instead
      // of leaving it to WhenModal's timeout.
      if (accept->isEnabled()) {
        accept->click();
      } else {
        dialog->reject();
      }
    });
    QTest::keyClick(&form, Qt::Key_F2);

    QVERIFY(*shown);
    // The question showed exactly when the row says it should; Text() stays empty when it never
    // showed.
    QCOMPARE(!question.Text().isEmpty(), questionAsked);
    if (questionAsked) {
      QVERIFY2(question.Text().startsWith(QStringLiteral("La carpeta ") + Native(folder) +
                                          QStringLiteral(" no parece la carpeta de intercambio")),
               qPrintable(question.Text()));
      // Cancel must be the default, so that pressing Enter refuses the unusual folder.
      QVERIFY(question.CancelWasDefault());
    }
    const std::optional<std::filesystem::path> expected =
        chosen.isEmpty() ? std::nullopt
                         : std::optional<std::filesystem::path>(home / chosen.toStdString());
    QCOMPARE(form.State().exchange.Folder(), expected);
    // Nothing chosen is nothing remembered either.
    if (!expected)
      QVERIFY(form.State().exchange.Rule() != std::optional<ExchangeRule>(ExchangeRule::Chosen));
  }

  // Stand-alone, the panels' context menu opens the exchange folder in the desktop's file
  // manager, or says why it cannot: none decided, missing, no file manager.
  void openExchangeFolderHandsItToTheDesktopOrSaysWhyNot_data() {
    // "missing" makes WINEPREFIX point at a prefix without ZTEMP; "one prefix" and "no file
    // manager" both make a single .wine prefix.
    QTest::addColumn<QString>("setup");    // "one prefix", "none", "missing", "no file manager"
    QTest::addColumn<QString>("message");  // how the message starts; empty: opened
    QTest::newRow("one prefix") << "one prefix" << QString();
    QTest::newRow("none found")
        << "none"
        << QStringLiteral(
               "No existe la carpeta de intercambio C:\\ZTEMP en ning\u00FAn prefijo de Wine "
               "conocido. Se ha buscado en:");
    QTest::newRow("WINEPREFIX without ZTEMP")
        << "missing" << QStringLiteral("No existe la carpeta de intercambio C:\\ZTEMP (");
    QTest::newRow("no file manager")
        << "no file manager" << QStringLiteral("No se puede abrir la carpeta ");
  }

  void openExchangeFolderHandsItToTheDesktopOrSaysWhyNot() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    testing::FakeHome home;
    std::filesystem::path folder;
    if (setup == QStringLiteral("one prefix") || setup == QStringLiteral("no file manager")) {
      folder = home.MakePrefix(home / ".wine");
    } else if (setup == QStringLiteral("missing")) {
      home.MakePrefix(home / "velmora", "");
      home.Set("WINEPREFIX", (home / "velmora").string());
    }
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* open = form.findChild<QAction*>(QStringLiteral("OpenExchangeAction"));
    QVERIFY(open != nullptr);
    QCOMPARE(open->text(), QStringLiteral("Abrir carpeta de intercambio"));
    for (const char* panel : {"Draw3D2", "Draw3D3"}) {
      QVERIFY(Panel(form, panel)->actions().contains(open));
    }

    std::optional<DesktopCatcher> desktop;
    // Without the catcher, the file URL goes to QDesktopServices' own handling; that row expects
    // the form's "cannot open" message.
    if (setup != QStringLiteral("no file manager")) desktop.emplace();
    open->trigger();

    if (message.isEmpty()) {
      // Only the "one prefix" row reaches here with an empty message, and it is also a row where
      // the catcher was made.
      QCOMPARE(desktop->opened, QList<QUrl>{QUrl::fromLocalFile(Native(folder))});
      QVERIFY(fixture.shell.messages.empty());
    } else {
      // The catcher is absent in the "no file manager" row, hence the check before reading it.
      if (desktop) QVERIFY(desktop->opened.isEmpty());
      QCOMPARE(fixture.shell.messages.size(), std::size_t(1));
      // The shell's messages are ANSI bytes, read here as Latin-1.
      const QString said = QString::fromLatin1(fixture.shell.messages[0].c_str());
      QVERIFY2(said.startsWith(message), qPrintable(said));
    }
  }

  // Hosted, Velmora's folder is named by its place alone: no search of the person's prefixes,
  // not even to say who made the prefix, and no word of searching.
  void hostedTipsNameThePrefixWithoutSearching() {
    // WINEPREFIX points at a Bottles bottle, so a search would name it "Bottles".
    testing::FakeHome home;
    const std::filesystem::path bottle = home / ".local/share/bottles/bottles/Velmora";
    home.MakePrefix(bottle);
    home.Set("WINEPREFIX", bottle.string());
    {
      // Stand-alone the search names the bottle; that is what hosted mode must not do.
      FormFixture standAlone({});
      QVERIFY(TipsSay(*standAlone.form, QStringLiteral("Prefijo: Bottles \u00ABVelmora\u00BB")));
    }
    // Two parameters start the form hosted, as the bridge test's two-parameter call shows with
    // NumParametros 2.
    FormFixture fixture({"importar", "0"});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString tip = Panel(form, "Draw3D3")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("Prefijo: Wine \u00ABVelmora\u00BB (") + Native(bottle)),
             qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("Elegida por: la variable WINEPREFIX")), qPrintable(tip));
    QVERIFY2(!tip.contains(QStringLiteral("Bottles")), qPrintable(tip));
    QVERIFY2(!tip.contains(QStringLiteral("busca")), qPrintable(tip));
    // Hosted, there is no action to open the folder, and F2 answers with one message instead of
    // the question.
    QVERIFY(form.findChild<QAction*>(QStringLiteral("OpenExchangeAction")) == nullptr);
    QTest::keyClick(&form, Qt::Key_F2);
    QCOMPARE(fixture.shell.messages.size(), std::size_t(1));
    QVERIFY(!QString::fromLatin1(fixture.shell.messages[0].c_str())
                 .contains(QStringLiteral("Bottles")));
  }

  void hostedNothingIsSearchedAndF2ShowsVelmorasFolder() {
    testing::FakeHome home;
    // Two CrossOver prefixes, which a stand-alone form would have to ask about; hosted, neither is
    // considered.
    home.MakePrefix(home / ".cxoffice/A");
    home.MakePrefix(home / ".cxoffice/B");
    FormFixture fixture({"exportar", "0"});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // No .wine prefix was made, yet this default path is what the tooltips show and F2 reports.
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

// The static Registrar adds this class to the registry before main runs, and main then runs each
// registered class through QTest::qExec.
TTO_REGISTER_APP_TEST(ExchangeChoiceTest);

}  // namespace tto::apptest

#include "ExchangeChoiceTest.moc"
