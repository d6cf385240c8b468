// Start-up parameters and the result flag: which parameters select hosted mode, what a
// bad handle does, and what Velmora.ini holds after the window closes.
#include <signal.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/ProgramParameters.h"
#include "app/TerminationSignals.h"
#include "base/AnsiText.h"
#include "core/ExchangeFolder.h"
#include "core/Messages.h"
#include "tests/app/AppTest.h"

namespace tto::apptest {

namespace {

// Uses the error_code overload of exists, so a path whose status cannot be read counts as absent
// instead of throwing; the tests use it to show that no Velmora.ini was created.
bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Finds a push button among the form's children by its object name; Qt's findChild gives nullptr
// when no child has that name.
QPushButton* Button(app::TMForm& form, const char* name) {
  return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name, as QTest requires. Every test builds its form through FormFixture, whose shell
// records the messages and questions the form shows instead of putting them on screen.
class HostedModeTest : public QObject {
  Q_OBJECT

 private slots:
  // Only exactly two parameters select hosted mode. Any first word does, in any case. The second
  // is read as bare hex: "FF" gives 255, and "0123ABCD" gives 0x123ABCD, which is 19114957. A
  // handle of -1 in a row means no handle is expected.
  void parametersSelectTheModeAndTheHandle_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<qint64>("handle");  // -1: none read
    QTest::newRow("none") << QStringList{} << false << qint64(-1);
    QTest::newRow("one") << QStringList{"exportar"} << false << qint64(-1);
    QTest::newRow("three") << QStringList{"exportar", "1a2b", "x"} << false << qint64(-1);
    QTest::newRow("EXPORTAR 1a2b") << QStringList{"EXPORTAR", "1a2b"} << true << qint64(0x1A2B);
    QTest::newRow("Importar FF") << QStringList{"Importar", "FF"} << true << qint64(0xFF);
    QTest::newRow("convertir 1a2b") << QStringList{"convertir", "1a2b"} << true << qint64(0x1A2B);
    QTest::newRow("eight digits") << QStringList{"exportar", "0123ABCD"} << true
                                  << qint64(0x123ABCD);
    QTest::newRow("handle 0") << QStringList{"exportar", "0"} << true << qint64(0);
  }

  void parametersSelectTheModeAndTheHandle() {
    QFETCH(QStringList, parameters);
    QFETCH(bool, hosted);
    QFETCH(qint64, handle);
    FormFixture fixture(parameters);
    app::TMForm& form = *fixture.form;

    // A successful parse leaves NumParametros at 2 and the result flag at 0, with nothing shown to
    // the person.
    QCOMPARE(form.State().NumParametros, hosted ? 2 : 0);
    QCOMPARE(form.State().ResultadoTransformacion, 0);
    QVERIFY(fixture.shell.messages.empty());
    if (handle < 0) {
      QVERIFY(!form.HostHandle());
    } else {
      // HostHandle is only dereferenced on rows where a handle was read, so value() is reached
      // only when it holds one.
      QCOMPARE(qint64(form.HostHandle().value()), handle);
    }
    // No window on this display has these ids: the window stays top-level, without a
    // border, at the top left of the screen, and hosted mode holds.
    QVERIFY(!form.Embedded());
    // The frameless flag follows hosted mode exactly, while the top-left position is only asserted
    // for hosted windows.
    QCOMPARE(form.windowFlags().testFlag(Qt::FramelessWindowHint), hosted);
    if (hosted) QCOMPARE(form.pos(), QPoint(0, 0));
  }

  // The expected text puts a '$' before the handle as given, so "$1a" shows as "$$1a" and an empty
  // handle as just "$". A "0x" prefix is refused like any other non-hex text.
  void handleThatIsNoHexNumberShowsTheConversionErrorAndStaysStandAlone_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("xyz") << "xyz" << QByteArray("'$xyz' no es un valor entero v\xE1lido");
    QTest::newRow("$1a") << "$1a" << QByteArray("'$$1a' no es un valor entero v\xE1lido");
    QTest::newRow("0x1a") << "0x1a" << QByteArray("'$0x1a' no es un valor entero v\xE1lido");
    QTest::newRow("empty") << "" << QByteArray("'$' no es un valor entero v\xE1lido");
  }

  // A handle that fails to parse drops the form back to stand-alone: count 0, no handle, a normal
  // frame and both Draw3D panels visible. It is then checked that closing writes no Velmora.ini,
  // as stand-alone mode never writes it.
  void handleThatIsNoHexNumberShowsTheConversionErrorAndStaysStandAlone() {
    QFETCH(QString, handle);
    QFETCH(QByteArray, message);
    FormFixture fixture({"exportar", handle});
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(fixture.shell.messages, std::vector<std::string>{message.toStdString()});
    QCOMPARE(form.State().NumParametros, 0);
    QVERIFY(!form.HostHandle());
    QVERIFY(!form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form.findChild<QWidget*>("Draw3D2")->isVisible());
    QVERIFY(form.findChild<QWidget*>("Draw3D3")->isVisible());
    form.close();
    QVERIFY(!Exists(fixture.Ini()));
  }

  // Qt's own options are parameters like any other: Velmora's count decides the mode.
  void parametersCountAsPassedQtOptionsIncluded_data() {
    // The first element of each argv row is the program name. The rows show that options Qt knows
    // stay in the count: "-reverse xyz" is two parameters, so xyz is taken as a handle and
    // refused. "-style fusion exportar 0" is four, so the form is stand-alone without a message.
    QTest::addColumn<QByteArrayList>("argv");
    QTest::addColumn<int>("numParametros");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("-reverse xyz") << QByteArrayList{"TransTarvosOrdalis", "-reverse", "xyz"} << 0
                                  << QByteArray("'$xyz' no es un valor entero v\xE1lido");
    QTest::newRow("-style fusion exportar 0")
        << QByteArrayList{"TransTarvosOrdalis", "-style", "fusion", "exportar", "0"} << 0
        << QByteArray();
    QTest::newRow("exportar 1a2b")
        << QByteArrayList{"TransTarvosOrdalis", "exportar", "1a2b"} << 2 << QByteArray();
  }

  void parametersCountAsPassedQtOptionsIncluded() {
    QFETCH(QByteArrayList, argv);
    QFETCH(int, numParametros);
    QFETCH(QByteArray, message);
    // The raw pointers borrow from the QByteArrays in argv, which outlive the ProgramParameters
    // call.
    std::vector<const char*> raw;
    for (const QByteArray& argument : argv) raw.push_back(argument.constData());
    const QStringList parameters = app::ProgramParameters(static_cast<int>(raw.size()), raw.data());
    // ProgramParameters drops only the program name, so the result has one item fewer than argv.
    QCOMPARE(parameters.size(), argv.size() - 1);

    FormFixture fixture(parameters);
    QCOMPARE(fixture.form->State().NumParametros, numParametros);
    std::vector<std::string> expected;
    if (!message.isEmpty()) expected.push_back(message.toStdString());
    QCOMPARE(fixture.shell.messages, expected);
  }

  // Every valid hosted start, whatever its first word and including handle 0, must leave
  // Transformado=0 when closed without a run.
  void hostedWindowClosedWithoutARunWritesZero_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("exportar") << QStringList{"exportar", "1a2b"};
    QTest::newRow("importar") << QStringList{"IMPORTAR", "1a2b"};
    QTest::newRow("other word") << QStringList{"convertir", "1a2b"};
    QTest::newRow("handle 0") << QStringList{"exportar", "0"};
  }

  void hostedWindowClosedWithoutARunWritesZero() {
    QFETCH(QStringList, parameters);
    FormFixture fixture(parameters);
    app::TMForm& form = *fixture.form;
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Clicking BClose must hide the form and emit Closed exactly once. When no Velmora.ini
    // existed, the file is then created with only the [Transformadores] section and CRLF line
    // ends.
    QTest::mouseClick(Button(form, "BClose"), Qt::LeftButton);

    QVERIFY(!form.isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(testing::ReadFileBytes(fixture.Ini()), "[Transformadores]\r\nTransformado=0\r\n");
  }

  // Only the Transformado value under [transformadores] changes. The section name matches
  // regardless of case, while the same key under [General] keeps its 7. Setting
  // ResultadoTransformacion to -1 directly shows the flag is written as a signed number.
  void otherSectionsAndKeysOfVelmoraIniStayByteForByte() {
    FormFixture fixture({"exportar", "1a2b"});
    // Unix line ends in one part, a key of the same name in another section, odd spacing
    // and no line end at the very end: all of it stays.
    const std::string before =
        "; Velmora\r\n[General]\r\nIdioma=es\r\nTransformado=7\r\n\r\n"
        "[transformadores]\r\nOtro = 5\r\nTransformado=1\r\nUltimo=x\r\n"
        "[Rutas]\nZ=C:\\ZTEMP\nVacio=";
    const std::string after =
        "; Velmora\r\n[General]\r\nIdioma=es\r\nTransformado=7\r\n\r\n"
        "[transformadores]\r\nOtro = 5\r\nTransformado=-1\r\nUltimo=x\r\n"
        "[Rutas]\nZ=C:\\ZTEMP\nVacio=";
    fixture.folder.Write("Velmora.ini", before);
    app::TMForm& form = *fixture.form;
    form.State().ResultadoTransformacion = -1;
    form.close();
    QCOMPARE(testing::ReadFileBytes(fixture.Ini()), after);
  }

  // Being told to end closes the hosted window as a close does: the flag of this call is
  // written over an earlier call's, whichever of the signals came.
  void aSignalToEndClosesTheWindowAndWritesTheFlag_data() {
    // Each row raises a different one of the four ending signals against the same hosted window.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
  }

  // The file begins with Transformado=1 and must end with 0, because the flag of this call, where
  // nothing ran, overwrites the earlier one. QTRY_COMPARE keeps processing events until Closed
  // arrives, so the close is not expected within raise itself. Received then reports which signal
  // number came.
  void aSignalToEndClosesTheWindowAndWritesTheFlag() {
    QFETCH(int, signal);
    FormFixture fixture(QStringList{"exportar", "0"});
    fixture.folder.Write("Velmora.ini", "[Transformadores]\r\nTransformado=1\r\n");
    app::TMForm& form = *fixture.form;
    app::TerminationSignals termination;
    connect(&termination, &app::TerminationSignals::terminationRequested, &form,
            [&form] { form.close(); });
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    ::raise(signal);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(termination.Received(), signal);
    QCOMPARE(testing::ReadFileBytes(fixture.Ini()), "[Transformadores]\r\nTransformado=0\r\n");
  }

  // Stand-alone runs that find no file must not close the window (shell.closes stays 0). On close,
  // both the bytes and the modification time of an existing Velmora.ini must be unchanged.
  void standAloneNeverTouchesVelmoraIni() {
    FormFixture fixture(QStringList{});
    const std::string before = "[Transformadores]\r\nTransformado=1\r\n";
    fixture.folder.Write("Velmora.ini", before);
    const auto stamp = std::filesystem::last_write_time(fixture.Ini());
    app::TMForm& form = *fixture.form;
    form.show();
    // Runs that find no file: the flag changes in memory only.
    QTest::mouseClick(Button(form, "BExportar"), Qt::LeftButton);
    QTest::mouseClick(Button(form, "BImportar"), Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(fixture.shell.closes, 0);
    form.close();
    QCOMPARE(testing::ReadFileBytes(fixture.Ini()), before);
    QCOMPARE(std::filesystem::last_write_time(fixture.Ini()), stamp);

    // A second stand-alone form with no INI present must not create one on close.
    FormFixture fresh(QStringList{});
    fresh.form->close();
    QVERIFY(!Exists(fresh.Ini()));
  }

  // The intake run goes through BExportar and the return run through BImportar, and each has its
  // own first line of the message.
  void hostedRunThatFindsNoFileClosesTheWindowAndWritesMinusOne_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("lastMessage");
    // The first line of the message; the file named is the next.
    QTest::newRow("intake") << QStringList{"exportar", "1a2b"} << "BExportar"
                            << QByteArray(messages::kNoExisteArchivo);
    QTest::newRow("return") << QStringList{"importar", "1a2b"} << "BImportar"
                            << QByteArray(messages::kNoExisteArchivoXmlOSolucion);
  }

  void hostedRunThatFindsNoFileClosesTheWindowAndWritesMinusOne() {
    QFETCH(QStringList, parameters);
    QFETCH(QString, button);
    QFETCH(QByteArray, lastMessage);
    FormFixture fixture(parameters);
    app::TMForm& form = *fixture.form;
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The queued dialog answer names nada.xml, a file never written, so the run fails to find its
    // input.
    fixture.shell.dialogAnswers.push_back(fixture.folder / "nada.xml");

    QTest::mouseClick(Button(form, qPrintable(button)), Qt::LeftButton);

    QVERIFY(!fixture.shell.messages.empty());
    // The first line of the last message is taken up to the first CRLF; if there were none, find
    // gives npos and the whole message is compared.
    QCOMPARE(fixture.shell.messages.back().substr(0, fixture.shell.messages.back().find("\r\n")),
             lastMessage.toStdString());
    // The missing file's path is compared in its ANSI form, as PathToAnsi gives it, on a line
    // after the first.
    QVERIFY(fixture.shell.messages.back().find("\r\nFalta el archivo XML: " +
                                               PathToAnsi(fixture.folder / "nada.xml")) !=
            std::string::npos);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(testing::ReadFileBytes(fixture.Ini()), "[Transformadores]\r\nTransformado=-1\r\n");
  }

  // The same successful intake ends differently by mode: a hosted window closes and writes 1,
  // while a stand-alone one stays open.
  void completedIntakeClosesAHostedWindowWithOneAndLeavesAStandAloneOneOpen_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("hosted");
    QTest::newRow("hosted") << QStringList{"exportar", "1a2b"} << true;
    QTest::newRow("stand-alone") << QStringList{} << false;
  }

  void completedIntakeClosesAHostedWindowWithOneAndLeavesAStandAloneOneOpen() {
    QFETCH(QStringList, parameters);
    QFETCH(bool, hosted);
    FormFixture fixture(parameters);
    testing::ScratchFolder exchange;
    app::TMForm& form = *fixture.form;
    // Pointing the exchange folder at a scratch folder keeps the written ASIGT.DBF inside the
    // test.
    form.State().exchange = ExchangeFolder(exchange.path());
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    fixture.shell.dialogAnswers.push_back(std::filesystem::path(TTO_FIXTURES_DIR) /
                                          "school/realistic.xml");

    QTest::mouseClick(Button(form, "BExportar"), Qt::LeftButton);

    // Exactly one message, the finished-process text, is shown, and the shell must not be left
    // waiting.
    QCOMPARE(fixture.shell.messages, std::vector<std::string>{messages::kProcesoFinalizado});
    QVERIFY(!fixture.shell.waiting);
    QVERIFY(Exists(exchange / "ASIGT.DBF"));
    QCOMPARE(form.State().ResultadoTransformacion, 1);
    QCOMPARE(closed.count(), hosted ? 1 : 0);
    QCOMPARE(form.isVisible(), !hosted);
    if (hosted) {
      QCOMPARE(testing::ReadFileBytes(fixture.Ini()), "[Transformadores]\r\nTransformado=1\r\n");
    } else {
      form.close();
      QVERIFY(!Exists(fixture.Ini()));
    }
  }

  // The INI folder does not exist, so writing Velmora.ini fails. The failure is shown as the text
  // "Unable to write to" with the path and ": no existe", and the window still closes with one
  // Closed.
  void settingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses() {
    testing::ScratchFolder scratch;
    const std::filesystem::path missingFolder = scratch / "no-such-folder";
    FormFixture fixture({"exportar", "1a2b"}, missingFolder);
    app::TMForm& form = *fixture.form;
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    form.close();

    // The system's text, then the system's reason.
    const std::string expected =
        "Unable to write to " + (missingFolder / "Velmora.ini").string() + ": no existe";
    QCOMPARE(fixture.shell.messages, std::vector<std::string>{expected});
    QVERIFY(!form.isVisible());
    QCOMPARE(closed.count(), 1);
  }

  void altSClosesTheWindow() {
    FormFixture fixture({"exportar", "0"});
    app::TMForm& form = *fixture.form;
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Alt+S goes through the mnemonic of the button labelled with S, not through a direct call to
    // close.
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);

    // A mnemonic presses the button visibly first, then clicks it.
    QTRY_COMPARE(closed.count(), 1);
    // A hosted close through the mnemonic writes the same zero flag as clicking BClose.
    QCOMPARE(testing::ReadFileBytes(fixture.Ini()), "[Transformadores]\r\nTransformado=0\r\n");
  }
};

TTO_REGISTER_APP_TEST(HostedModeTest);

}  // namespace tto::apptest

#include "HostedModeTest.moc"
