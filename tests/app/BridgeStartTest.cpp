// Start-up through the Wine bridge, and Velmora's files found as Windows finds them: what
// the bridge's environment means, where the native window goes inside a Wine host's X
// window, and which folder's Velmora.ini and SUNEL.chm the window uses.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "app/BridgeCall.h"
#include "app/HostEmbedding.h"
#include "core/ExchangeFolder.h"
#include "tests/app/AppTest.h"

namespace tto::apptest {

namespace {

using Environment = std::map<std::string, std::string>;

app::BridgeCall Read(const QStringList& parameters, const Environment& environment) {
  return app::ReadBridgeCall(parameters, [&](const char* name) -> std::optional<std::string> {
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  });
}

const Environment kWholeCall = {
    {"TTO_BRIDGE_FOLDER", "/p/drive_c/Velmora"},
    {"TTO_BRIDGE_EXCHANGE", "/p/drive_c/ZTEMP"},
    {"TTO_BRIDGE_HANDLE", "1A2B"},
    {"TTO_BRIDGE_X_WINDOW", "0xA00001"},
    {"TTO_BRIDGE_OFFSET", "54,76"},
    {"TTO_BRIDGE_FRAME", "760,420"},
};

Environment With(Environment environment, const std::string& name, const char* value) {
  if (value == nullptr) {
    environment.erase(name);
  } else {
    environment[name] = value;
  }
  return environment;
}

}  // namespace

class BridgeStartTest : public QObject {
  Q_OBJECT

 private slots:
  void bridgeCallIsReadForTheHandleItSaw() {
    const app::BridgeCall whole = Read({"exportar", "1A2B"}, kWholeCall);
    QCOMPARE(whole.programFolder.value(), std::filesystem::path("/p/drive_c/Velmora"));
    QCOMPARE(whole.exchange.value(), std::filesystem::path("/p/drive_c/ZTEMP"));
    QVERIFY(whole.handleSeen);
    QCOMPARE(whole.xWindow, std::uint32_t(0xA00001));
    QCOMPARE(whole.offset, QPoint(54, 76));
    QCOMPARE(whole.frame, QSize(760, 420));

    struct Case {
      const char* name;
      QStringList parameters;
      Environment environment;
      bool handleSeen;
      bool xWindow;
    };
    const Case cases[] = {
        // A later call with another handle, or another parameter count, inherited a stale
        // environment: its handle is its own.
        {"other handle", {"exportar", "FF"}, kWholeCall, false, false},
        {"handle in other case", {"exportar", "1a2b"}, kWholeCall, false, false},
        {"stand-alone", {}, kWholeCall, false, false},
        {"three parameters", {"exportar", "1A2B", "x"}, kWholeCall, false, false},
        // The bridge found no window to live in (handle 0, no window by that handle).
        {"no X window",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_X_WINDOW", nullptr),
         true,
         false},
        {"X window without 0x",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_X_WINDOW", "A00001"),
         true,
         false},
        {"X window not hexadecimal",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_X_WINDOW", "0xA0000G"),
         true,
         false},
        {"no offset",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_OFFSET", nullptr),
         true,
         false},
        {"offset of one number",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_OFFSET", "54"),
         true,
         false},
        {"empty frame",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_FRAME", "0,420"),
         true,
         false},
        {"negative offset",
         {"exportar", "1A2B"},
         With(kWholeCall, "TTO_BRIDGE_OFFSET", "-4,-30"),
         true,
         true},
    };
    for (const Case& c : cases) {
      const app::BridgeCall call = Read(c.parameters, c.environment);
      QVERIFY2(call.handleSeen == c.handleSeen, c.name);
      QVERIFY2((call.xWindow != 0) == c.xWindow, c.name);
      // The folders hold for every call the bridge makes.
      QVERIFY2(call.programFolder && call.exchange, c.name);
    }

    const app::BridgeCall none = Read({"exportar", "1A2B"}, {});
    QVERIFY(!none.programFolder && !none.exchange && !none.handleSeen && none.xWindow == 0);
  }

  void offsetInsideAWineXWindowFollowsWhoDrawsTheDecorations_data() {
    QTest::addColumn<QSize>("xWindow");
    QTest::addColumn<QPoint>("expected");
    // A 760 x 420 frame whose host client origin lies at 54,76 of it: borders of 4, a
    // caption of 23 and a menu bar of 19, the panel at 46,30 in the client area.
    QTest::newRow("Wine draws them: the X window is the frame")
        << QSize(760, 420) << QPoint(54, 76);
    QTest::newRow("a window manager draws them: borders and caption are outside")
        << QSize(752, 389) << QPoint(50, 49);
    QTest::newRow("a window manager without borders") << QSize(760, 397) << QPoint(54, 53);
  }

  void offsetInsideAWineXWindowFollowsWhoDrawsTheDecorations() {
    QFETCH(QSize, xWindow);
    QFETCH(QPoint, expected);
    QCOMPARE(app::OffsetInsideXWindow({54, 76}, {760, 420}, xWindow), expected);
  }

  void bridgeFolderHoldsVelmoraIniAndTheExchangeIsThePrefixes() {
    testing::ScratchFolder velmora;
    testing::ScratchFolder exchange;
    testing::ScratchFolder executableFolder;
    FormShell shell;
    app::BridgeCall call;
    call.programFolder = velmora.path();
    call.exchange = exchange.path();
    call.handleSeen = true;
    app::TMForm form({{"exportar", "1A2B"}, executableFolder.path(), &shell, call});
    shell.form = &form;

    // A Windows handle is no X window id: without the bridge's X window the window stays
    // on its own, in hosted mode.
    QCOMPARE(form.State().NumParametros, 2);
    QVERIFY(!form.Embedded());
    QCOMPARE(form.State().exchange.Resolve(), exchange.path());
    form.close();
    QCOMPARE(testing::ReadFileBytes(velmora / "Velmora.ini"),
             "[Transformadores]\r\nTransformado=0\r\n");
    QVERIFY(std::filesystem::is_empty(executableFolder.path()));
  }

  void velmoraIniIsFoundWhateverTheCaseOfItsName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("capitals") << "VELMORA.INI";
    QTest::newRow("small letters") << "velmora.ini";
    QTest::newRow("as written") << "Velmora.ini";
  }

  void velmoraIniIsFoundWhateverTheCaseOfItsName() {
    QFETCH(QString, name);
    FormFixture fixture({"exportar", "1a2b"});
    fixture.folder.Write(name.toStdString(), "[General]\r\nIdioma=es\r\n");
    fixture.form->State().ResultadoTransformacion = 1;
    fixture.form->close();

    QCOMPARE(testing::ReadFileBytes(fixture.folder / name.toStdString()),
             "[General]\r\nIdioma=es\r\n\r\n[Transformadores]\r\nTransformado=1\r\n");
    int settingsFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixture.folder.path())) {
      settingsFiles += QString::fromStdString(entry.path().filename().string())
                           .compare("velmora.ini", Qt::CaseInsensitive) == 0;
    }
    QCOMPARE(settingsFiles, 1);
  }

  void helpFileIsFoundWhateverTheCaseOfItsName() {
    testing::ScratchFolder empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
    FormFixture fixture({});
    fixture.folder.Write("sunel.CHM", "ITSF");
    QTest::mouseClick(fixture.form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    qputenv("PATH", path);
    // Found: what is missing is the viewer, not the file.
    QCOMPARE(fixture.shell.messages,
             std::vector<std::string>{
                 "No hay ning\xFAn visor de ayuda instalado (xchm o xdg-open) para abrir " +
                 (fixture.folder / "sunel.CHM").string()});
  }
};

TTO_REGISTER_APP_TEST(BridgeStartTest);

}  // namespace tto::apptest

#include "BridgeStartTest.moc"
