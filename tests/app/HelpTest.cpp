// Help: Button1 opens the help file's contents, F1 its topic 3, in xchm when installed,
// else in the desktop's opener; a missing viewer is told, never a crash. Without Velmora's
// help file, both say so and offer this program's own guide, the HTML page the build
// writes from the README, which the desktop then opens.
#include <sys/stat.h>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <optional>

#include "tests/app/AppTest.h"

namespace tto::apptest {

namespace {

// A viewer that only writes down its arguments, one per line.
void WriteFakeViewer(const testing::ScratchFolder& bin, const std::string& name) {
  const std::filesystem::path record = bin / (name + ".args");
  const std::filesystem::path script = bin.Write(
      name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + ".part'\n/bin/mv '" +
                record.string() + ".part' '" + record.string() + "'\n");
  ::chmod(script.c_str(), 0755);
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

  QByteArray savedPath_;

 private slots:
  void init() { savedPath_ = qgetenv("PATH"); }
  void cleanup() { qputenv("PATH", savedPath_); }

  void helpOpensTheFileInTheViewer_data() {
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<bool>("pressF1");
    QTest::addColumn<QString>("contextArgument");  // before the file, or empty
    QTest::newRow("xchm contents") << "xchm" << false << QString();
    QTest::newRow("xchm F1 topic 3") << "xchm" << true << "--contextid=3";
    QTest::newRow("xdg-open contents") << "xdg-open" << false << QString();
    QTest::newRow("xdg-open F1 knows no topics") << "xdg-open" << true << QString();
  }

  void helpOpensTheFileInTheViewer() {
    QFETCH(QString, viewer);
    QFETCH(bool, pressF1);
    QFETCH(QString, contextArgument);
    testing::ScratchFolder bin;
    WriteFakeViewer(bin, viewer.toStdString());
    qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
    FormFixture fixture({});
    const std::filesystem::path helpFile = fixture.folder.Write("SUNEL.chm", "ITSF");
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    if (pressF1) {
      form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      QTest::keyClick(&form, Qt::Key_F1);
    } else {
      QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    }

    const std::filesystem::path record = bin / (viewer.toStdString() + ".args");
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(record), 10000);
    std::string expected = contextArgument.isEmpty() ? "" : contextArgument.toStdString() + "\n";
    expected += helpFile.string() + "\n";
    QCOMPARE(testing::ReadFileBytes(record), expected);
    QVERIFY(fixture.shell.messages.empty());
  }

  void missingViewerIsTold() {
    testing::ScratchFolder empty;
    qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
    FormFixture noViewer({});
    noViewer.folder.Write("SUNEL.chm", "ITSF");
    QTest::mouseClick(noViewer.form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(noViewer.shell.messages,
             std::vector<std::string>{
                 "No hay ning\xFAn visor de ayuda instalado (xchm o xdg-open) para abrir " +
                 (noViewer.folder / "SUNEL.chm").string()});
    QVERIFY(noViewer.shell.questions.empty());
  }

  void withoutVelmorasHelpTheGuideIsOffered_data() {
    QTest::addColumn<bool>("pressF1");
    QTest::addColumn<bool>("open");          // the person's answer to the offer
    QTest::addColumn<bool>("guideThere");    // the guide is installed
    QTest::addColumn<bool>("desktopOpens");  // the desktop has a browser for it
    QTest::addColumn<QString>("message");    // told afterwards, with %1 for the guide
    QTest::newRow("F1 Ayuda, the guide opens") << false << true << true << true << QString();
    QTest::newRow("F1, the guide opens") << true << true << true << true << QString();
    QTest::newRow("offer declined") << false << false << true << true << QString();
    QTest::newRow("guide not installed")
        << false << true << false << true
        << QStringLiteral(
               "No se encuentra la gu\u00EDa de uso %1: se instala con el programa "
               "(paquete de Debian o instalador de Windows).");
    QTest::newRow("no browser")
        << true << true << true << false
        << QStringLiteral(
               "No se puede abrir la gu\u00EDa de uso %1: no hay ning\u00FAn "
               "navegador del escritorio que la abra.");
  }

  void withoutVelmorasHelpTheGuideIsOffered() {
    QFETCH(bool, pressF1);
    QFETCH(bool, open);
    QFETCH(bool, guideThere);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, message);
    // A viewer is there: only the missing file keeps it from being started.
    testing::ScratchFolder bin;
    WriteFakeViewer(bin, "xchm");
    qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
    const std::filesystem::path guide =
        guideThere ? std::filesystem::path(TTO_GUIDE_FILE) : bin / "guia-de-uso.html";
    testing::ScratchFolder folder;
    FormFixture fixture({}, folder.path(), guide);
    fixture.shell.askAnswers.push_back(open);
    app::TMForm& form = *fixture.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::optional<DesktopCatcher> desktop;
    if (desktopOpens) desktop.emplace();

    if (pressF1) {
      form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      QTest::keyClick(&form, Qt::Key_F1);
    } else {
      QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    }

    QCOMPARE(fixture.shell.questions.size(), std::size_t(1));
    const QString question = QString::fromLatin1(fixture.shell.questions[0].c_str());
    QVERIFY2(question.startsWith(QStringLiteral("No existe el archivo de ayuda ") +
                                 QString::fromStdString((folder / "SUNEL.chm").string()) +
                                 QStringLiteral("\r\n")),
             qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("gu\u00EDa de uso de TransTarvosOrdalis")));
    QVERIFY(!std::filesystem::exists(bin / "xchm.args"));
    const bool opened = open && guideThere && desktopOpens;
    if (desktop) {
      QCOMPARE(desktop->opened,
               opened ? QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(guide.string()))}
                      : QList<QUrl>{});
    }
    if (message.isEmpty()) {
      QVERIFY(fixture.shell.messages.empty());
    } else {
      QCOMPARE(fixture.shell.messages.size(), std::size_t(1));
      QCOMPARE(QString::fromLatin1(fixture.shell.messages[0].c_str()),
               message.arg(QString::fromStdString(guide.string())));
    }
  }

  // The guide the build writes is the README's Spanish part as a page that travels alone.
  void theGuideIsTheSpanishPartOfTheReadme() {
    const QByteArray page = QByteArray::fromStdString(testing::ReadFileBytes(TTO_GUIDE_FILE));
    const QString text = QString::fromUtf8(page);
    QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    for (const char* heading : {"<h2 id=\"qu\u00e9-hace\">", "<h2 id=\"la-ventana\">",
                                "<h2 id=\"los-mensajes-y-qu\u00e9-hacer\">", "<h2 id=\"ayuda\">"}) {
      QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    }
    // Neither the English part, nor pictures it does not carry, nor raw Markdown.
    QVERIFY(!text.contains(QStringLiteral("English summary")));
    QVERIFY(!text.contains(QStringLiteral("<img")));
    QVERIFY(!text.contains(QStringLiteral("](")));
    QVERIFY(!text.contains(QStringLiteral("**")));
    // A link inside the page leads to a heading of the page.
    QVERIFY(text.contains(QStringLiteral("href=\"#dentro-de-velmora-bajo-wine\"")));
  }
};

TTO_REGISTER_APP_TEST(HelpTest);

}  // namespace tto::apptest

#include "HelpTest.moc"
