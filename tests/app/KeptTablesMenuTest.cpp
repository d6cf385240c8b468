// The panels' context menu, stand-alone: "Deshacer la última exportación…" asks first,
// naming the intake it takes back, then puts back the tables it replaced; "Historial…"
// shows the kept tables and the runs, read-only. Hosted, the window has neither.
#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/PathText.h"
#include "core/ExchangeFolder.h"
#include "core/Messages.h"
#include "tests/app/AppTest.h"

namespace tto::apptest {

namespace {

// Checks the stand-alone window's undo and history actions from start to finish. Two exports of
// different school files go into a scratch exchange folder, and the folder is snapshotted after
// each one. Undo is then cancelled and then confirmed, and each time the folder is compared with
// those snapshots. The history dialog's text and read-only state are then read. A second test
// starts a hosted window from arguments and finds neither action.
const std::filesystem::path kSchoolA =
    std::filesystem::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";
const std::filesystem::path kSchoolB =
    std::filesystem::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";

// Answers the undo question with the named button; answers what it asked.
std::shared_ptr<bool> AnswerUndo(QString& question, const char* button) {
  // The question is captured by reference, so the caller's string must outlive the box; the button
  // is found by its object name, not by its shown text.
  return WhenModal<QMessageBox>([&question, button](QMessageBox* box) {
    question = box->text();
    box->findChild<QPushButton*>(QString::fromLatin1(button))->click();
  });
}

}  // namespace

class KeptTablesMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void undoAsksThenPutsBackTheTablesAndTheHistoryShowsEveryRun() {
    testing::ScratchFolder exchange;
    FormFixture fixture({});
    app::TMForm& form = *fixture.form;
    form.State().exchange = ExchangeFolder(exchange.path());
    auto* exportar = form.findChild<QPushButton*>(QStringLiteral("BExportar"));
    // Each queued path answers the next file dialog the fixture's shell shows, so each click below
    // runs one export of that file.
    fixture.shell.dialogAnswers.push_back(kSchoolA);
    QTest::mouseClick(exportar, Qt::LeftButton);
    const auto a = testing::FolderSnapshot(exchange.path());
    fixture.shell.dialogAnswers.push_back(kSchoolB);
    QTest::mouseClick(exportar, Qt::LeftButton);
    const auto b = testing::FolderSnapshot(exchange.path());
    // The two exports must leave different folders, or restoring snapshot a could not be told
    // apart from doing nothing.
    QVERIFY(a != b);

    auto* undo = form.findChild<QAction*>(QStringLiteral("UndoAction"));
    auto* history = form.findChild<QAction*>(QStringLiteral("HistoryAction"));
    QVERIFY(undo != nullptr && history != nullptr);
    QCOMPARE(undo->text(), QStringLiteral("Deshacer la última exportación…"));
    QCOMPARE(history->text(), QStringLiteral("Historial…"));
    // Both panels must hold the very same action objects, so that right-clicking either panel
    // reaches one undo and one history.
    for (const char* panel : {"Draw3D2", "Draw3D3"}) {
      const QList<QAction*> actions =
          form.findChild<QWidget*>(QString::fromLatin1(panel))->actions();
      QVERIFY(actions.contains(undo) && actions.contains(history));
    }

    // Cancelled: nothing changes. The question names the intake taken back.
    QString question;
    // Cancelling must leave the folder at b; the question must still name the second intake,
    // kSchoolB, and its kept copy, "copia 2".
    auto asked = AnswerUndo(question, "CancelButton");
    undo->trigger();
    QVERIFY(*asked);
    QVERIFY2(question.contains(app::QStringFromPath(kSchoolB)), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("copia 2")), qPrintable(question));
    QVERIFY(testing::FolderSnapshot(exchange.path()) == b);

    // The same question string and flag are reused; confirming must bring the folder back to
    // snapshot a and end with the finished-process message.
    asked = AnswerUndo(question, "UndoButton");
    undo->trigger();
    QVERIFY(*asked);
    QVERIFY(testing::FolderSnapshot(exchange.path()) == a);
    QCOMPARE(QString::fromLatin1(fixture.shell.messages.back().c_str()),
             QString::fromLatin1(messages::kProcesoFinalizado));

    QString shown;
    bool readOnly = false;
    asked = WhenModal<QDialog>([&](QDialog* dialog) {
      auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("HistoryText"));
      shown = text->toPlainText();
      readOnly = text->isReadOnly();
      dialog->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    });
    history->trigger();
    QVERIFY(*asked);
    QVERIFY(readOnly);
    // Fields are separated by two spaces; the undo run and the first export, of kSchoolA, must
    // both be listed.
    QVERIFY2(shown.contains(QStringLiteral("deshacer  finalizado")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("exportación  finalizado  ") +
                            app::QStringFromPath(kSchoolA)),
             qPrintable(shown));
  }

  void hostedWindowHasNoUndoNorHistory() {
    // Two arguments give NumParametros 2, which is the hosted case.
    FormFixture fixture({QStringLiteral("exportar"), QStringLiteral("1a2b")});
    QCOMPARE(fixture.form->State().NumParametros, 2);
    QVERIFY(fixture.form->findChild<QAction*>(QStringLiteral("UndoAction")) == nullptr);
    QVERIFY(fixture.form->findChild<QAction*>(QStringLiteral("HistoryAction")) == nullptr);
  }
};

TTO_REGISTER_APP_TEST(KeptTablesMenuTest);

}  // namespace tto::apptest

#include "KeptTablesMenuTest.moc"
