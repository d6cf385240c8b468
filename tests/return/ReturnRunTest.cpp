// The return run from the click to its end: the message and the dialog, the precondition,
// the new root of the result file, and what the run leaves behind for the next run.

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "core/Messages.h"
#include "intake/IntakeRun.h"
#include "tests/return/ReturnHarness.h"
#include "tests/support/ScratchFolder.h"
#include "winrules/RegionalSettings.h"

namespace tto::testing {
namespace {

// Shell events record each message as "message:" followed by its text, so these three constants
// compare directly against shell.events. kAbrir comes before the dialog, kNoExiste ends a run
// without a file, and kFinalizado ends a successful run.
const std::string kAbrir = std::string("message:") + messages::kAbrirFicheroOrdalis;
const std::string kNoExiste = std::string("message:") + messages::kNoExisteArchivoXmlOSolucion;
const std::string kFinalizado = std::string("message:") + messages::kProcesoFinalizado;

// One SOLUC row in the numeric layout. kLessonLine is what the run must write for it: MA01 becomes
// MATE01, AU1 becomes AULA12, and day 1 slot 1 becomes L 08:00-08:55, all looked up through the
// working tables.
const SolucRow kLesson = {"MA01", "CCM", "1", "1", "1A", "P1", "AU1"};
const std::string kLessonLine =
    LessonLine("CCM", "P1", "1A", "MATE01", "AULA12", "L", "08:00", "08:55");

// --- The precondition -------------------------------------------------------------------

struct MissingFileCase {
  const char* name;
  bool hosted;
  // When false, OfferCancel is scripted instead. On a fresh state no earlier run has picked a
  // school file, so the run ends with no school file at all.
  bool offerSchoolFile;  // else the dialog is cancelled with nothing picked before
  bool pickedFileGone;   // the picked school file is deleted before the run
  bool writeSoluc;
  bool exchangeFolderMissing;
};

class MissingFile : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(MissingFile, ShowsTheMessageAndTouchesNothing) {
  const MissingFileCase& c = GetParam();
  ReturnHarness harness;
  harness.WriteWorkingTables();
  if (c.writeSoluc) harness.WriteSoluc({kLesson});
  // Setting NumParametros to 2 makes the run hosted. The expected events then gain a trailing
  // "close", and ResultadoTransformacion becomes -1 instead of 0.
  if (c.hosted) harness.state.NumParametros = 2;
  // Below the message, which of the two is missing and where it was looked for; a
  // cancelled dialog needs no line of its own.
  std::string detail;
  // Each detail line is prefixed with CRLF, so it sits on its own line under the message. When
  // only the dialog was cancelled, detail stays empty and the message is kNoExiste alone.
  const auto addLine = [&detail](const std::string& line) { detail += "\r\n" + line; };
  if (c.offerSchoolFile) {
    const auto file = harness.OfferSchoolFile(SchoolFileXml());
    if (c.pickedFileGone) {
      // The file is removed after it was offered, so the dialog returns a path that no longer
      // exists when the run checks it.
      std::filesystem::remove(file);
      addLine("Falta el archivo XML: " + PathToAnsi(file));
    }
  } else {
    harness.OfferCancel();
  }
  if (c.exchangeFolderMissing) {
    // The exchange folder is pointed at a subfolder that is never created. The message names
    // C:\ZTEMP and then shows the real path in parentheses.
    harness.state.exchange = ExchangeFolder(harness.exchange / "missing");
    addLine("Falta la solución SOLUC.DBF: No existe la carpeta de intercambio C:\\ZTEMP ("_ansi +
            PathToAnsi(harness.exchange / "missing") + ")");
  } else if (!c.writeSoluc) {
    // SOLUC is missing from a folder that does exist. The ExchangeFolderMissing case already
    // explains the absence in its own way, which is why this line is an else-if.
    addLine("Falta la solución SOLUC.DBF en la carpeta de intercambio "_ansi +
            PathToAnsi(harness.exchange.path()));
  }

  harness.Run();

  EXPECT_EQ(harness.outcome, RunOutcome::NoFile);
  // Neither "wait:on" nor "wait:off" appears, because the run stops at the precondition before any
  // work starts.
  std::vector<std::string> expected = {kAbrir, "dialog", kNoExiste + detail};
  if (c.hosted) expected.push_back("close");
  EXPECT_EQ(harness.shell.events, expected);
  EXPECT_EQ(harness.state.ResultadoTransformacion, c.hosted ? -1 : 0);
  EXPECT_EQ(harness.state.DocXML, nullptr) << "no document is created";
  EXPECT_FALSE(harness.Result().has_value());
  // Even when the run stops before opening anything, every table must end up closed and free.
  harness.ExpectNoTableHeld();
}

// Field order is name, hosted, offerSchoolFile, pickedFileGone, writeSoluc, exchangeFolderMissing.
// For example, NeitherThere offers a file, deletes it and writes no SOLUC. Its message therefore
// carries two detail lines: the XML line first, then the SOLUC line.
INSTANTIATE_TEST_SUITE_P(
    Precondition, MissingFile,
    ::testing::Values(
        MissingFileCase{"FirstRunDialogCancelled", false, false, false, true, false},
        MissingFileCase{"FirstRunDialogCancelledHosted", true, false, false, true, false},
        MissingFileCase{"SolucMissing", false, true, false, false, false},
        MissingFileCase{"SolucMissingHosted", true, true, false, false, false},
        MissingFileCase{"PickedSchoolFileGone", false, true, true, true, false},
        MissingFileCase{"ExchangeFolderMissing", false, true, false, true, true},
        MissingFileCase{"NeitherThere", false, true, true, false, false},
        MissingFileCase{"CancelledAndSolucMissing", false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The result file --------------------------------------------------------------------

class ReturnRun : public ::testing::Test {
 protected:
  // ExportStamp changes the process-wide regional settings. Saving them here and restoring them in
  // TearDown keeps later tests on the formats they started with.
  void SetUp() override {
    saved_ = CurrentRegionalSettings();
    harness.WriteWorkingTables();
  }
  void TearDown() override { SetCurrentRegionalSettings(saved_); }

  ReturnHarness harness;

 private:
  RegionalSettings saved_;
};

TEST_F(ReturnRun, NewRootKeepsOnlyTheSchoolsIdentityAndOneHorario) {
  harness.WriteSoluc({kLesson});
  // Values with blanks around them, an accented letter the code page has and one it lacks
  // (U+0142); other attributes and children of the old root; a comment and a processing
  // instruction around the root.
  harness.OfferSchoolFile(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Exportado por Ordalis -->\n"
      "<?ordalis version=\"3\"?>\n"
      "<Centro Version=\" 3.1 \" Otro=\"x\" Codigo=\"  28001234\t\" "
      "Nombre=\" IES Vel\xC3\xA1zquez \xC5\x82 \" CursoEscolar=\"2024/2025 \">\n"
      "  <Materias><Materia Codigo=\"MATE01\" Denominacion=\"Matem\xC3\xA1ticas\"/>"
      "<Materia Codigo=\"LENGUA\" Denominacion=\"Lengua\"/></Materias>\n"
      "  <horario><actividad tipo=\"viejo\"/></horario>\n"
      "</Centro>\n"
      "<!-- fin -->\n");

  // The school file was written by OfferSchoolFile, so the dialog answers with it. SOLUC holds
  // just kLesson, so the result must contain exactly kLessonLine.
  harness.Run();

  EXPECT_EQ(harness.shell.events,
            (std::vector<std::string>{kAbrir, "dialog", "wait:on", "wait:off", kFinalizado}));
  EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
  const auto result = harness.Result();
  ASSERT_TRUE(result.has_value());
  // The XML declaration is not listed as a node. The comments and the processing instruction
  // survive, and the expected order places the trailing comment before the root element.
  EXPECT_EQ(result->topLevel,
            (std::vector<std::string>{"comment: Exportado por Ordalis ", "pi:ordalis",
                                      "comment: fin ", "element:Centro"}));
  const ElementView& centro = result->root;
  EXPECT_EQ(centro.name, "Centro");
  // Otro is dropped, and FechaExportacion is added between CursoEscolar and Version.
  EXPECT_EQ(centro.AttributeNames(), (std::vector<std::string>{"Codigo", "Nombre", "CursoEscolar",
                                                               "FechaExportacion", "Version"}));
  // Blanks and the tab around "28001234" are trimmed away.
  EXPECT_EQ(centro.Attribute("Codigo"), "28001234");
  // The á survives, but U+0142, which the code page lacks, comes back as "?". The trailing blank
  // is trimmed.
  EXPECT_EQ(centro.Attribute("Nombre"), "IES Vel\xC3\xA1zquez ?");
  EXPECT_EQ(centro.Attribute("CursoEscolar"), "2024/2025");
  EXPECT_EQ(centro.Attribute("Version"), "3.1");
  // Materias and the old horario are both gone. A single fresh horario holds only the activity
  // built from SOLUC.
  ASSERT_EQ(centro.children.size(), 1u);
  EXPECT_EQ(centro.children[0].name, "horario");
  EXPECT_TRUE(centro.children[0].attributes.empty());
  EXPECT_EQ(result->Activities(), std::vector<std::string>{kLessonLine});
  harness.ExpectNoTableHeld();
}

TEST_F(ReturnRun, HostedRunSetsTheFlagAndClosesAfterTheMessage) {
  harness.WriteSoluc({kLesson});
  harness.state.NumParametros = 2;
  harness.OfferSchoolFile(SchoolFileXml());

  harness.Run();

  EXPECT_EQ(harness.shell.events, (std::vector<std::string>{kAbrir, "dialog", "wait:on", "wait:off",
                                                            kFinalizado, "close"}));
  EXPECT_EQ(harness.outcome, RunOutcome::Completed);
  // Both the opening message and the final one are of the Information kind.
  EXPECT_EQ(harness.shell.messageKinds,
            (std::vector<MessageKind>{MessageKind::Information, MessageKind::Information}));
  EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
  EXPECT_TRUE(harness.Result().has_value());
}

TEST_F(ReturnRun, EmptySolucGivesAnEmptyHorario) {
  // An empty SOLUC still completes the run and writes a horario element with no children.
  harness.WriteSoluc({});
  harness.OfferSchoolFile(SchoolFileXml());

  harness.Run();

  const auto result = harness.Result();
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->root.children.size(), 1u);
  EXPECT_EQ(result->root.children[0].name, "horario");
  EXPECT_TRUE(result->root.children[0].children.empty());
}

TEST_F(ReturnRun, SolucIsFoundWhateverTheCaseOfItsFileName) {
  harness.WriteSoluc({kLesson});
  // The lookup must not depend on the upper-case name that WriteSoluc gives the file.
  std::filesystem::rename(harness.exchange / "SOLUC.DBF", harness.exchange / "soluc.dbf");
  harness.OfferSchoolFile(SchoolFileXml());

  harness.Run();

  const auto result = harness.Result();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Activities(), std::vector<std::string>{kLessonLine});
}

struct StampCase {
  const char* name;
  const char* shortDate;
  const char* longTime;
  const char* pattern;
  const char* todayPattern;  // strftime form of the date part
};

class ExportStamp : public ReturnRun, public ::testing::WithParamInterface<StampCase> {};

TEST_P(ExportStamp, IsTheRegionalShortDateBlankLongTime) {
  const StampCase& c = GetParam();
  RegionalSettings regional;
  regional.shortDateFormat = c.shortDate;
  regional.longTimeFormat = c.longTime;
  SetCurrentRegionalSettings(regional);
  harness.WriteSoluc({});
  harness.OfferSchoolFile(SchoolFileXml());

  // Reading the clock on both sides of the run brackets the moment the stamp was taken.
  const std::time_t before = std::time(nullptr);
  harness.Run();
  const std::time_t after = std::time(nullptr);

  const auto result = harness.Result();
  ASSERT_TRUE(result.has_value());
  const std::string stamp = result->root.Attribute("FechaExportacion");
  EXPECT_TRUE(std::regex_match(stamp, std::regex(c.pattern))) << stamp;
  // The date part is the run's day (either end of the run, should it cross midnight).
  std::vector<std::string> days;
  // localtime_r is applied to each end of the run, so a run that crosses midnight accepts either
  // day.
  for (std::time_t moment : {before, after}) {
    std::tm local{};
    localtime_r(&moment, &local);
    char day[32];
    std::strftime(day, sizeof day, c.todayPattern, &local);
    days.emplace_back(day);
  }
  // The date part is everything before the first blank. The regex has already checked the shape of
  // the whole stamp.
  const std::string datePart = stamp.substr(0, stamp.find(' '));
  EXPECT_TRUE(datePart == days[0] || datePart == days[1]) << stamp;
}

// The pattern for H:mm:ss allows a one- or two-digit hour, while HH:mm:ss requires two digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExportStamp,
    ::testing::Values(StampCase{"SpanishDefaults", "dd/MM/yyyy", "H:mm:ss",
                                R"(\d\d/\d\d/\d{4} \d{1,2}:\d\d:\d\d)", "%d/%m/%Y"},
                      StampCase{"IsoLike", "yyyy-MM-dd", "HH:mm:ss",
                                R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)", "%Y-%m-%d"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Runs one after another -------------------------------------------------------------

TEST_F(ReturnRun, SecondRunReplacesTheFirstsResultAndKeepsTheSchoolFile) {
  harness.WriteSoluc({kLesson});
  harness.OfferSchoolFile(SchoolFileXml());
  harness.Run();
  ASSERT_EQ(harness.Result()->Activities(), std::vector<std::string>{kLessonLine});

  // A task row with no group, day 2 and slot 1. It must become the TaskLine for M 08:00-08:55 in
  // AULA12.
  harness.WriteSoluc({{"GUAR", "GUAR", "2", "1", "", "P2", "AU1"}});
  // The second run reuses the school file the first run picked. The first run's result must not be
  // taken as the school file.
  harness.OfferSame();
  harness.Run();

  EXPECT_EQ(harness.shell.messages.back(), messages::kProcesoFinalizado);
  EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
  const auto second = harness.Result();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Activities(),
            std::vector<std::string>{TaskLine("GUAR", "P2", "", "AULA12", "M", "08:00", "08:55")});
  // The result is named "ResultadoTarvos" followed by the school file name. Only these two files
  // remain, so the second result overwrote the first in place.
  EXPECT_EQ(harness.SchoolFolderFiles(),
            (std::vector<std::string>{"ResultadoTarvoscentro.xml", "centro.xml"}));
  harness.ExpectNoTableHeld();
}

// An earlier result picked again in place of the school file would give a result of the
// result; it is refused, and the earlier result stays as it was.
TEST_F(ReturnRun, EarlierResultFilePickedAgainIsRefused) {
  harness.WriteSoluc({kLesson});
  harness.OfferSchoolFile(SchoolFileXml());
  harness.Run();
  ASSERT_TRUE(harness.Result().has_value());
  // The earlier result's bytes are kept so they can be compared after the refused run.
  const std::string earlier = ReadFileBytes(harness.ResultPath());

  // The result path is queued directly as the dialog answer. Unlike OfferSchoolFile, this writes
  // no school file.
  harness.shell.dialogAnswers.push_back(harness.ResultPath());
  harness.Run();

  EXPECT_EQ(harness.outcome, RunOutcome::Error);
  const std::string& error = harness.shell.messages.back();
  EXPECT_NE(error.find(PathToAnsi(harness.ResultPath()) + " es un archivo de resultado"),
            std::string::npos)
      << error;
  // The error names both the refused file and the fact that no result was written.
  EXPECT_NE(error.find("No se ha escrito el archivo de resultado"), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(harness.ResultPath()), earlier);
  EXPECT_EQ(harness.SchoolFolderFiles(),
            (std::vector<std::string>{"ResultadoTarvoscentro.xml", "centro.xml"}));
  harness.ExpectNoTableHeld();
}

// A school file small enough to follow by hand through intake: subjects MATE01 (COD MA01)
// and LENGUA (LEUA), activity types GUARDIA (GUIA) and REUNION (REON), teachers P1 and P2,
// rooms AULA12 (AU1) and A12, groups 1A and 2B, Monday and Tuesday slots 08:00-08:55 and
// 08:55-09:50 (DIHO 11, 12, 21, 22).
std::string IntakeSchoolFile() {
  // Horas uses a decimal comma, as in "04,00".
  return SchoolFileXml(
      "<Materias><Materia Codigo=\"MATE01\" Denominacion=\"Matem\xC3\xA1ticas\"/>"
      "<Materia Codigo=\"LENGUA\" Denominacion=\"Lengua Castellana\"/></Materias>\n"
      "<TiposActividad><TipoActividad Codigo=\"GUARDIA\" Denominacion=\"Guardia\"/>"
      "<TipoActividad Codigo=\"REUNION\" Denominacion=\"Reuni\xC3\xB3n\"/></TiposActividad>\n"
      "<Profesores>"
      "<Profesor Codigo=\"P1\" Nombre=\"Ana\" Apellido1=\"Ruiz\" Apellido2=\"Gil\" "
      "CodigoDep=\"\"/>"
      "<Profesor Codigo=\"P2\" Nombre=\"Luis\" Apellido1=\"Gil\" Apellido2=\"Sanz\" "
      "CodigoDep=\"\"/></Profesores>\n"
      "<Aulas><Aula Codigo=\"AULA12\" Denominacion=\"Aula 12\"/>"
      "<Aula Codigo=\"A12\" Denominacion=\"A12\"/></Aulas>\n"
      "<Grupos>"
      "<Grupo Codigo=\"1A\" Denominacion=\"1A\" CodigoEnsenanza=\"E1\" Turno=\"M\" Curso=\"1\" "
      "Letra=\"A\" CodigoTutor=\"P1\"><MateriasGrupo>"
      "<MateriaGrupo Codigo=\"MATE01\" Horas=\"04,00\"/></MateriasGrupo></Grupo>"
      "<Grupo Codigo=\"2B\" Denominacion=\"2B\" CodigoEnsenanza=\"E1\" Turno=\"M\" Curso=\"2\" "
      "Letra=\"B\" CodigoTutor=\"\"><MateriasGrupo>"
      "<MateriaGrupo Codigo=\"LENGUA\" Horas=\"03,00\"/></MateriasGrupo></Grupo>"
      "</Grupos>\n"
      "<Sesiones><Sesion Dia=\"L\" HoraInicio=\"08:00\" HoraFin=\"08:55\"/>"
      "<Sesion Dia=\"L\" HoraInicio=\"08:55\" HoraFin=\"09:50\"/>"
      "<Sesion Dia=\"M\" HoraInicio=\"08:00\" HoraFin=\"08:55\"/>"
      "<Sesion Dia=\"M\" HoraInicio=\"08:55\" HoraFin=\"09:50\"/></Sesiones>\n");
}

// The first two rows are lessons and the third is a GUIA task with an empty group. Each is turned
// through the codes that intake derived from IntakeSchoolFile.
const std::vector<SolucRow> kIntakeSoluc = {
    {"MA01", "CCM", "1", "1", "1A", "P1", "AU1"},
    {"LEUA", "CCM", "2", "2", "2B", "P2", "A12"},
    {"GUIA", "GUIA", "1", "2", "", "P2", "AU1"},
};

// One line per row of kIntakeSoluc, in the same order.
const std::vector<std::string> kIntakeActivities = {
    LessonLine("CCM", "P1", "1A", "MATE01", "AULA12", "L", "08:00", "08:55"),
    LessonLine("CCM", "P2", "2B", "LENGUA", "A12", "M", "08:55", "09:50"),
    TaskLine("GUIA", "P2", "", "AULA12", "L", "08:55", "09:50"),
};

// A cancelled dialog is a run without a file, whatever the intake before it picked: the
// earlier file is never used behind the person's back.
TEST_F(ReturnRun, IntakeThenReturnWithTheDialogCancelledEndsWithoutAFile) {
  // Both values of hosted run on the same harness, so the second intake starts from the state the
  // first iteration left behind. Clearing events keeps only the return run's events for
  // comparison.
  for (const bool hosted : {false, true}) {
    harness.state.NumParametros = hosted ? 2 : 0;
    harness.OfferSchoolFile(IntakeSchoolFile());
    RunIntake(harness.state, harness.shell);
    ASSERT_EQ(harness.shell.messages.back(), messages::kProcesoFinalizado);
    harness.WriteSoluc(kIntakeSoluc);
    harness.shell.events.clear();

    harness.OfferCancel();
    harness.Run();

    std::vector<std::string> expected = {kAbrir, "dialog", kNoExiste};
    if (hosted) expected.push_back("close");
    EXPECT_EQ(harness.shell.events, expected);
    // Unhosted, the flag reads 1 here, whereas a fresh state in MissingFile reads 0. An unhosted
    // run without a file therefore leaves the flag as the intake just before it left it.
    EXPECT_EQ(harness.state.ResultadoTransformacion, hosted ? -1 : 1);
    EXPECT_FALSE(harness.Result().has_value());
  }
}

// The sequence is intake, return, intake, return. The second intake and the final return can only
// finish if the return before each of them released every table.
TEST_F(ReturnRun, IntakeAfterAReturnFindsEveryTableFree) {
  harness.OfferSchoolFile(IntakeSchoolFile());
  RunIntake(harness.state, harness.shell);
  harness.WriteSoluc(kIntakeSoluc);
  // Each OfferSame reuses the school file the first intake picked, so all four runs work on the
  // same file.
  harness.OfferSame();
  harness.Run();
  ASSERT_EQ(harness.shell.messages.back(), messages::kProcesoFinalizado);

  harness.OfferSame();
  RunIntake(harness.state, harness.shell);
  EXPECT_EQ(harness.shell.messages.back(), messages::kProcesoFinalizado);

  harness.OfferSame();
  harness.Run();
  EXPECT_EQ(harness.shell.messages.back(), messages::kProcesoFinalizado);
  const auto result = harness.Result();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Activities(), kIntakeActivities);
  harness.ExpectNoTableHeld();
}

}  // namespace
}  // namespace tto::testing
