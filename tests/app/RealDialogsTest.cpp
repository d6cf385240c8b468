// The window's own shell: the real message box, file dialog and wait cursor.
#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "app/PathText.h"
#include "app/ProgramText.h"
#include "app/QtShell.h"
#include "app/SchoolFolderMemory.h"
#include "core/ExchangeFolder.h"
#include "core/Messages.h"
#include "tests/app/AppTest.h"

namespace tto::apptest {

namespace {

struct SeenMessage {
  QString caption;
  QString text;
  QString informativeText;  // what shows below the message
  Qt::TextFormat informativeFormat = Qt::AutoText;
  int widestLineBelow = 0;  // in the font of the text below the message
  int widthBelow = 0;
  QStringList buttons;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QFont font;
  int width = 0;
  QAccessible::Role role = QAccessible::NoRole;
  QString accessibleName;
  QString accessibleDescription;
};

// Reads the message box that shows next and dismisses it with its one button.
std::shared_ptr<bool> AnswerMessage(SeenMessage& seen) {
  return WhenModal<QMessageBox>([&seen](QMessageBox* box) {
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    if (auto* below = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      seen.informativeFormat = below->textFormat();
      seen.widthBelow = below->width();
      for (const QString& line : seen.informativeText.split(QLatin1Char('\n'))) {
        seen.widestLineBelow =
            std::max(seen.widestLineBelow, QFontMetrics(below->font()).horizontalAdvance(line));
      }
    }
    seen.format = box->textFormat();
    seen.icon = box->icon();
    seen.font = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font();
    seen.width = box->width();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    seen.role = accessible->role();
    seen.accessibleName = accessible->text(QAccessible::Name);
    seen.accessibleDescription = accessible->text(QAccessible::Description);
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    if (!box->buttons().isEmpty()) box->buttons().front()->click();
  });
}

// Points the freedesktop configuration folder at a scratch folder for one scope.
class ScratchConfigHome {
 public:
  ScratchConfigHome() : saved_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder_.path().string()));
  }
  ~ScratchConfigHome() {
    if (saved_.isNull()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", saved_);
    }
  }
  ScratchConfigHome(const ScratchConfigHome&) = delete;
  ScratchConfigHome& operator=(const ScratchConfigHome&) = delete;
  const testing::ScratchFolder& folder() const { return folder_; }

 private:
  testing::ScratchFolder folder_;
  QByteArray saved_;
};

// A school file of two teachers with one code, the second renumbered; the second's
// attributes after Apellido1 are given (the run ends with an error without Apellido2).
std::string TwoTeachersOneCode(const std::string& secondTeacherRest) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Centro Codigo=\"28000001\" Nombre=\"IES\" CursoEscolar=\"2024/2025\" "
         "Version=\"1\">\n"
         "<Profesores>\n"
         "<Profesor Codigo=\"P1\" Nombre=\"Ana\" Apellido1=\"Gil\" Apellido2=\"Sanz\" "
         "CodigoDep=\"MAT\"/>\n"
         "<Profesor Codigo=\"P1\" Nombre=\"Luis\" Apellido1=\"Ruiz\" " +
         secondTeacherRest +
         "/>\n"
         "</Profesores>\n"
         "<Departamentos>\n"
         "<Departamento Codigo=\"MAT\" Denominacion=\"Mates\"/>\n"
         "<Departamento Codigo=\"LEN\" Denominacion=\"Lengua\"/>\n"
         "</Departamentos>\n"
         "</Centro>\n";
}

// Runs an intake through the window's own shell on the school file and reads its message.
SeenMessage IntakeMessage(const std::filesystem::path& schoolFile,
                          const std::filesystem::path& exchange) {
  testing::ScratchFolder folder;
  app::TMForm form({{}, folder.path(), nullptr});
  form.State().exchange = ExchangeFolder(exchange);
  form.show();
  SeenMessage seen;
  std::shared_ptr<bool> answered;
  auto picked = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(app::QStringFromPath(schoolFile));
    answered = AnswerMessage(seen);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reading the field
  });
  QTest::mouseClick(form.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
  if (!*picked || !answered || !*answered) seen.caption = QStringLiteral("(no message)");
  return seen;
}

// Opens the window's file dialog, notes the folder it shows, and picks the given file
// (or cancels when there is none).
QString DialogFolderThenPick(app::QtShell& shell, const QString& file) {
  QString shownFolder;
  auto answered = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    shownFolder = dialog->directory().absolutePath();
    if (file.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reading the field
  });
  shell.PickSchoolFile();
  return *answered ? shownFolder : QStringLiteral("(no dialog)");
}

// Cancels the file dialog that shows next, noting the name it offered.
std::shared_ptr<bool> CancelDialog(QString& offered) {
  return WhenModal<QFileDialog>([&offered](QFileDialog* dialog) {
    offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    dialog->reject();
  });
}

}  // namespace

class RealDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxHasTheCaptionOneAceptarButtonAndLineBreaks() {
    QWidget window;
    app::QtShell shell(window);
    SeenMessage seen;
    auto answered = AnswerMessage(seen);

    shell.ShowMessage(messages::kAbrirFicheroOrdalis, MessageKind::Information);

    QVERIFY(*answered);
    QCOMPARE(seen.caption, QStringLiteral("TransTarvosOrdalis"));
    QCOMPARE(seen.buttons, QStringList{"Aceptar"});
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.text, QString::fromUtf8("Deberá Abrir el fichero XML de ORDALIS,\n"
                                          "desde el cual realizó la Importación a Velmora"));
  }

  void messageBoxesWearTheWindowsFontAnIconByKindAndShowTheirCaption_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("description");
    QTest::newRow("Proceso finalizado")
        << QByteArray(messages::kProcesoFinalizado) << int(MessageKind::Information)
        << int(QMessageBox::Information) << QString::fromUtf8("Información");
    QTest::newRow("No existe archivo")
        << QByteArray(messages::kNoExisteArchivo) << int(MessageKind::Warning)
        << int(QMessageBox::Warning) << "Aviso";
    QTest::newRow("an error, two lines")
        << QByteArray("'$xyz' no es un valor entero v\xE1lido\r\nen el par\xE1metro 2")
        << int(MessageKind::Warning) << int(QMessageBox::Warning) << "Aviso";
  }

  void messageBoxesWearTheWindowsFontAnIconByKindAndShowTheirCaption() {
    QFETCH(QByteArray, message);
    QFETCH(int, kind);
    QFETCH(int, icon);
    QFETCH(QString, description);
    testing::ScratchFolder folder;
    app::TMForm form({{}, folder.path(), nullptr});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SeenMessage seen;
    auto answered = AnswerMessage(seen);

    app::QtShell shell(form);
    shell.ShowMessage(message.toStdString(), MessageKind(kind));

    QVERIFY(*answered);
    QCOMPARE(seen.caption, QStringLiteral("TransTarvosOrdalis"));
    QCOMPARE(seen.buttons, QStringList{"Aceptar"});
    QCOMPARE(seen.text, app::FromProgramText(message.toStdString()));
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(QFontInfo(seen.font).family(), QFontInfo(form.font()).family());
    QCOMPARE(seen.font.pixelSize(), form.font().pixelSize());
    // The whole caption in a bold title font larger than the application's, with room
    // for the title bar's buttons.
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    QVERIFY2(seen.width >= QFontMetrics(title).horizontalAdvance(seen.caption) + 100,
             qPrintable(QString::number(seen.width)));
    // A screen reader hears an alert called by the caption, of this kind.
    QCOMPARE(seen.role, QAccessible::AlertMessage);
    QCOMPARE(seen.accessibleName, seen.caption);
    QCOMPARE(seen.accessibleDescription, description);
  }

  void intakeMessageCarriesTheSummaryBelowProcesoFinalizadoAndNeverAnError_data() {
    QTest::addColumn<QString>("secondTeacher");  // its attributes after Apellido1
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");   // the beginning of the message
    QTest::addColumn<QString>("below");  // %1: the exchange folder
    // At a glance: the folder, the rows, the kinds of notes that occurred with their counts,
    // no examples.
    QTest::newRow("completed") << QStringLiteral("Apellido2=\"Diez\" CodigoDep=\"MAT\"")
                               << int(QMessageBox::Information)
                               << QStringLiteral("Proceso finalizado")
                               << QString::fromUtf8(
                                      "Carpeta de intercambio: %1\n"
                                      "Tablas: ASIGNOMT 0, PROFT 2, AULAT 0, GRUPOST 0, "
                                      "DIASHORAST 0, COUNTSES 0, ASIGT 0\n"
                                      "Tablas anteriores guardadas en la copia 1. Para volver "
                                      "a ellas:\n"
                                      "  «Deshacer la última exportación…» (botón derecho) o "
                                      "«transtarvos undo»\n"
                                      "Avisos:\n"
                                      "  Códigos repetidos renumerados: 1");
    QTest::newRow("error") << QStringLiteral("CodigoDep=\"MAT\"") << int(QMessageBox::Warning)
                           << QStringLiteral("Falta el atributo") << QString();
  }

  void intakeMessageCarriesTheSummaryBelowProcesoFinalizadoAndNeverAnError() {
    QFETCH(QString, secondTeacher);
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(QString, below);
    testing::ScratchFolder files;
    testing::ScratchFolder exchange;
    const std::filesystem::path school = files / "centro.xml";
    std::ofstream(school) << TwoTeachersOneCode(secondTeacher.toStdString());

    const SeenMessage seen = IntakeMessage(school, exchange.path());

    QCOMPARE(seen.caption, QStringLiteral("TransTarvosOrdalis"));
    QCOMPARE(seen.buttons, QStringList{"Aceptar"});
    QCOMPARE(int(seen.icon), icon);
    QVERIFY2(seen.text.startsWith(text), qPrintable(seen.text));
    if (below.isEmpty()) {
      QCOMPARE(seen.informativeText, QString());
      return;
    }
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.informativeText, below.arg(QString::fromStdString(exchange.path().string())));
    QCOMPARE(seen.informativeFormat, Qt::PlainText);
    // Wide enough that no line of it wraps.
    QVERIFY2(seen.widthBelow >= seen.widestLineBelow,
             qPrintable(QStringLiteral("%1 < %2").arg(seen.widthBelow).arg(seen.widestLineBelow)));
  }

  void fileDialogStartsInTheFolderOfTheLastSchoolFileRememberedAcrossStarts() {
    ScratchConfigHome config;
    testing::ScratchFolder schools;
    const QString schoolFolder = QString::fromStdString(schools.path().string());
    QWidget window;
    {
      // The first start ever: the home folder.
      app::QtShell firstStart(window);
      QCOMPARE(DialogFolderThenPick(firstStart, {}), QDir::homePath());
      QVERIFY(!QFileInfo::exists(app::SchoolFolderSettingsFile()));
      QCOMPARE(DialogFolderThenPick(firstStart, schoolFolder + QStringLiteral("/centro.xml")),
               QDir::homePath());
    }
    // Where freedesktop desktops keep a program's settings.
    QCOMPARE(app::SchoolFolderSettingsFile(),
             QString::fromStdString(
                 (config.folder() / "transtarvosordalis/transtarvosordalis.conf").string()));
    QVERIFY(QFileInfo::exists(app::SchoolFolderSettingsFile()));
    {
      // The next start begins in the school file's folder; a cancelled dialog changes
      // nothing.
      app::QtShell secondStart(window);
      QCOMPARE(DialogFolderThenPick(secondStart, {}), schoolFolder);
    }
    {
      app::QtShell thirdStart(window);
      QCOMPARE(DialogFolderThenPick(thirdStart, {}), schoolFolder);
    }
    // A remembered folder that has gone: the home folder again.
    std::filesystem::remove_all(schools.path());
    app::QtShell lastStart(window);
    QCOMPARE(DialogFolderThenPick(lastStart, {}), QDir::homePath());
  }

  void fileDialogSpeaksSpanishWhenNoLanguageIsSet() {
    // The tests run with no language set, as the program does on a machine without one.
    QCOMPARE(QLocale::system().language(), QLocale::C);
    QWidget window;
    app::QtShell shell(window);
    QStringList texts;
    auto read = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                               QFileDialog::Accept, QFileDialog::Reject}) {
        texts << dialog->labelText(label).remove(QLatin1Char('&'));
      }
      dialog->reject();
    });
    shell.PickSchoolFile();
    QVERIFY(*read);
    QCOMPARE(texts, (QStringList{"Ver en:", "Nombre de fichero:", "Ficheros de tipo:", "Abrir",
                                 "Cancelar"}));
  }

  void fileDialogAddsTheDefaultSuffixRemembersTheFileAndMayBeCancelled() {
    testing::ScratchFolder folder;
    QWidget window;
    app::QtShell shell(window);

    QString title;
    QStringList filters;
    QString suffix;
    auto inspected = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      suffix = dialog->defaultSuffix();
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      field->setText(app::QStringFromPath(folder / "centro"));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reading the field
    });
    const std::optional<std::filesystem::path> picked = shell.PickSchoolFile();
    QVERIFY(*inspected);
    QCOMPARE(title, QStringLiteral("Archivo XML"));
    QCOMPARE(filters, QStringList{"*.xml"});
    QCOMPARE(suffix, QStringLiteral("xml"));
    QCOMPARE(picked, std::optional<std::filesystem::path>(folder / "centro.xml"));

    // The next dialog starts at the file picked before; cancelling it picks nothing.
    QString prefilled;
    auto cancelled = CancelDialog(prefilled);
    QCOMPARE(shell.PickSchoolFile(), std::nullopt);
    QVERIFY(*cancelled);
    QCOMPARE(prefilled, QStringLiteral("centro.xml"));
  }

  void waitCursorIsShownAndRestored() {
    QWidget window;
    {
      app::QtShell shell(window);
      shell.SetWaitCursor(true);
      QVERIFY(QApplication::overrideCursor() != nullptr);
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      shell.SetWaitCursor(false);
      QCOMPARE(QApplication::overrideCursor(), nullptr);
      // An error path that leaves the cursor on still gives it back with the shell.
      shell.SetWaitCursor(true);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void badHandleMessageGoesThroughTheRealMessageBox() {
    testing::ScratchFolder folder;
    SeenMessage seen;
    auto answered = AnswerMessage(seen);

    app::TMForm form({{"exportar", "xyz"}, folder.path(), nullptr});

    QVERIFY(*answered);
    QCOMPARE(seen.text, QString::fromUtf8("'$xyz' no es un valor entero válido"));
    QCOMPARE(seen.caption, QStringLiteral("TransTarvosOrdalis"));
    QCOMPARE(form.State().NumParametros, 0);
  }

  void hostedIntakeThroughTheRealDialogsClosesWithMinusOneForAMissingFile() {
    testing::ScratchFolder folder;
    app::TMForm form({{"exportar", "1a2b"}, folder.path(), nullptr});
    QSignalSpy closed(&form, &app::TMForm::Closed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    SeenMessage seen;
    std::shared_ptr<bool> answered;
    auto picked = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(app::QStringFromPath(folder / "nada.xml"));
      answered = AnswerMessage(seen);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reading the field
    });
    QTest::mouseClick(form.findChild<QPushButton*>("BExportar"), Qt::LeftButton);

    QVERIFY(*picked);
    QVERIFY(answered && *answered);
    // The file typed in is named below the message.
    QCOMPARE(seen.text, QStringLiteral("No existe archivo\nFalta el archivo XML: ") +
                            app::QStringFromPath(folder / "nada.xml"));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(form.State().FicheroXML, folder / "nada.xml");
    QCOMPARE(testing::ReadFileBytes(folder / "Velmora.ini"),
             "[Transformadores]\r\nTransformado=-1\r\n");
  }

  // A school file picked in a folder with accents and a dash reaches the run as the very
  // file, and the message names it as it is spelt.
  void accentedSchoolFolderReadsAsItIsSpeltInTheMessage() {
    testing::ScratchFolder root;
    const std::filesystem::path folder = root / "Horarios 2026–27" / "Ñandú";
    std::filesystem::create_directories(folder);
    const std::filesystem::path school = folder / "centro.xml";
    std::ofstream(school) << "<Centro Codigo=\"1\"/>";
    testing::ScratchFolder exchange;

    const SeenMessage seen = IntakeMessage(school, exchange.path());

    const QString named = QString::fromStdString(root.path().string()) +
                          QString::fromUtf8("/Horarios 2026–27/Ñandú/centro.xml");
    QVERIFY2(
        seen.text.startsWith(QStringLiteral("El archivo XML ") + named + QStringLiteral(" no ")),
        qPrintable(seen.text));
  }
};

TTO_REGISTER_APP_TEST(RealDialogsTest);

}  // namespace tto::apptest

#include "RealDialogsTest.moc"
