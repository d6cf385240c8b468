// The intake run as the person sees it: dialog, precondition, messages, result flag,
// closing in hosted mode, and what an error leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "dbase/Table.h"
#include "intake/IntakeRun.h"
#include "tests/intake/IntakeHarness.h"

namespace tto::testing {
namespace {

const std::vector<std::string> kCatalogue = {"COD", "NOMBRE"};
const std::vector<std::string> kTeachers = {"ABREV", "NOMBRE", "DEPART"};
const std::vector<std::string> kRooms = {"ABREV", "ABREV_GESTION"};

std::string Materia(const std::string& codigo, const std::string& denominacion) {
  return XmlElement("Materia", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

std::string Profesor(const std::string& codigo, const std::string& apellido2 = "Sanz") {
  return XmlElement("Profesor", {{"Codigo", codigo},
                                 {"Nombre", "Ana"},
                                 {"Apellido1", "Gil"},
                                 {"Apellido2", apellido2},
                                 {"CodigoDep", "MAT"}});
}

std::string ProfesorSinApellido2(const std::string& codigo) {
  return XmlElement(
      "Profesor",
      {{"Codigo", codigo}, {"Nombre", "Luis"}, {"Apellido1", "Ruiz"}, {"CodigoDep", "MAT"}});
}

std::string Aula(const std::string& codigo) {
  return XmlElement("Aula", {{"Codigo", codigo}, {"Denominacion", "Aula " + codigo}});
}

const std::string kDepartments =
    XmlSection("Departamentos",
               {XmlElement("Departamento", {{"Codigo", "MAT"}, {"Denominacion", "Matemáticas"}}),
                XmlElement("Departamento", {{"Codigo", "LEN"}, {"Denominacion", "Lengua"}})});

// A small complete school: two subjects, two activity types, two teachers, two rooms.
const std::string kSchoolA =
    XmlSection("Materias", {Materia("MAT", "Matemáticas"), Materia("LENGUA", "Lengua")}) +
    XmlSection("TiposActividad",
               {XmlElement("TipoActividad", {{"Codigo", "GUA"}, {"Denominacion", "Guardia"}}),
                XmlElement("TipoActividad", {{"Codigo", "REU"}, {"Denominacion", "Reunión"}})}) +
    XmlSection("Profesores", {Profesor("P1"), Profesor("P2")}) + kDepartments +
    XmlSection("Aulas", {Aula("A1"), Aula("A2")});

// Another school whose second teacher lacks Apellido2.
const std::string kSchoolWithBadTeacher =
    XmlSection("Materias", {Materia("FIS", "Física"), Materia("QUI", "Química")}) +
    XmlSection("Profesores", {Profesor("T1"), ProfesorSinApellido2("T2"), Profesor("T3")}) +
    kDepartments + XmlSection("Aulas", {Aula("X1"), Aula("X2")});

const Columns kCatalogueA = {
    {"MAT", "Matem\xE1ticas"}, {"LEUA", "Lengua"}, {"GUA", "Guardia"}, {"REU", "Reuni\xF3n"}};
const Columns kTeachersA = {{"P1", "Ana, Gil Sanz", "Matem\xE1ticas"},
                            {"P2", "Ana, Gil Sanz", "Matem\xE1ticas"}};
const Columns kRoomsA = {{"A1", "A1"}, {"A2", "A2"}};

void ExpectTablesOfSchoolA(const IntakeHarness& harness) {
  EXPECT_EQ(harness.Read("ASIGNOMT", kCatalogue), kCatalogueA);
  EXPECT_EQ(harness.Read("PROFT", kTeachers), kTeachersA);
  EXPECT_EQ(harness.Read("AULAT", kRooms), kRoomsA);
}

// --- No school file ---------------------------------------------------------------------

enum class Pick { Cancel, MissingFile, Folder };

struct NoFileCase {
  const char* name;
  bool hosted;
  Pick pick;
  int flagBefore;
  std::vector<std::string> events;
  int flagAfter;
};

void PrintTo(const NoFileCase& c, std::ostream* os) {
  *os << c.name;
}

class NoSchoolFile : public ::testing::TestWithParam<NoFileCase> {};

TEST_P(NoSchoolFile, ShowsNoExisteArchivoAndTouchesNothing) {
  const NoFileCase& c = GetParam();
  IntakeHarness harness;
  harness.state.NumParametros = c.hosted ? 2 : 0;
  harness.state.ResultadoTransformacion = c.flagBefore;
  std::filesystem::path picked;
  switch (c.pick) {
    case Pick::Cancel:
      harness.shell.dialogAnswers.push_back(std::nullopt);
      break;
    case Pick::MissingFile:
      picked = harness.files / "nadie.xml";
      harness.shell.dialogAnswers.push_back(picked);
      break;
    case Pick::Folder:
      picked = harness.files.path();
      harness.shell.dialogAnswers.push_back(picked);
      break;
  }
  harness.Run();

  // A file that was named but is not there is named below the message, with what is there.
  std::vector<std::string> events = c.events;
  if (c.pick == Pick::MissingFile) events[1] += "\r\nFalta el archivo XML: " + PathToAnsi(picked);
  if (c.pick == Pick::Folder) {
    events[1] += "\r\nEl archivo XML elegido es una carpeta: " + PathToAnsi(picked);
  }
  EXPECT_EQ(harness.shell.events, events);
  EXPECT_EQ(harness.outcome, RunOutcome::NoFile);
  EXPECT_EQ(harness.shell.messageKinds, std::vector<MessageKind>{MessageKind::Warning});
  EXPECT_EQ(harness.state.ResultadoTransformacion, c.flagAfter);
  EXPECT_EQ(harness.state.FicheroXML, picked);
  EXPECT_EQ(harness.state.DocXML, nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(harness.exchange.path()));
}

const std::vector<std::string> kNoFileStandAlone = {"dialog", "message:No existe archivo"};
const std::vector<std::string> kNoFileHosted = {"dialog", "message:No existe archivo", "close"};

INSTANTIATE_TEST_SUITE_P(
    Precondition, NoSchoolFile,
    ::testing::Values(
        NoFileCase{"StandAloneCancelled", false, Pick::Cancel, 0, kNoFileStandAlone, 0},
        NoFileCase{"StandAloneCancelledKeepsEarlierFlag", false, Pick::Cancel, 1, kNoFileStandAlone,
                   1},
        NoFileCase{"StandAloneMissingFile", false, Pick::MissingFile, 0, kNoFileStandAlone, 0},
        NoFileCase{"StandAloneFolderIsNoFile", false, Pick::Folder, 0, kNoFileStandAlone, 0},
        NoFileCase{"HostedCancelled", true, Pick::Cancel, 0, kNoFileHosted, -1},
        NoFileCase{"HostedMissingFile", true, Pick::MissingFile, 0, kNoFileHosted, -1}),
    [](const ::testing::TestParamInfo<NoFileCase>& info) { return info.param.name; });

// --- Completed runs -----------------------------------------------------------------------

TEST(IntakeRun, CompletesWithMessageFlagAndClosingInHostedMode) {
  for (const bool hosted : {false, true}) {
    IntakeHarness harness;
    harness.state.NumParametros = hosted ? 2 : 0;
    const std::filesystem::path school = harness.OfferSchoolFile(kSchoolA);
    harness.Run();

    std::vector<std::string> expected = {"dialog", "wait:on", "wait:off",
                                         "message:Proceso finalizado"};
    if (hosted) expected.push_back("close");
    EXPECT_EQ(harness.shell.events, expected) << "hosted " << hosted;
    EXPECT_EQ(harness.outcome, RunOutcome::Completed);
    EXPECT_EQ(harness.shell.messageKinds, std::vector<MessageKind>{MessageKind::Information});
    EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
    EXPECT_EQ(harness.state.FicheroXML, school);
    EXPECT_NE(harness.state.DocXML, nullptr);
    ExpectTablesOfSchoolA(harness);
  }
}

// A cancelled dialog ends the run as one without a file, whatever an earlier run of
// either kind had picked: the earlier file is never used again behind the person's back.
TEST(IntakeRun, CancelledDialogNeverReusesAnEarlierFile) {
  for (const bool hosted : {false, true}) {
    for (const bool earlierWasReturn : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "hosted " << hosted << " return " << earlierWasReturn);
      IntakeHarness harness;
      harness.RunWith(kSchoolA);
      if (earlierWasReturn) {  // as a return run leaves it: the path picked there
        harness.state.FicheroXML = harness.files.Write("otro.xml", SchoolFileXml(""));
      }
      const auto before = FolderSnapshot(harness.exchange.path());
      harness.state.NumParametros = hosted ? 2 : 0;
      harness.shell.messages.clear();
      harness.shell.dialogAnswers.push_back(std::nullopt);
      harness.Run();
      EXPECT_EQ(harness.shell.messages, std::vector<std::string>{"No existe archivo"});
      EXPECT_EQ(harness.state.ResultadoTransformacion, hosted ? -1 : 1);
      EXPECT_EQ(harness.shell.closes, hosted ? 1 : 0);
      EXPECT_EQ(FolderSnapshot(harness.exchange.path()), before);
    }
  }
}

TEST(IntakeRun, TwoRunsWithTheSameFileLeaveTheSameTables) {
  IntakeHarness harness;
  harness.RunWith(kSchoolA);
  const Columns catalogue =
      harness.Read("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "ESTAREA", "ABREV_GESTION"});
  harness.RunWith(kSchoolA);
  EXPECT_EQ(harness.shell.messages,
            (std::vector<std::string>{"Proceso finalizado", "Proceso finalizado"}));
  EXPECT_EQ(harness.Read("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "ESTAREA", "ABREV_GESTION"}),
            catalogue);
  ExpectTablesOfSchoolA(harness);
}

// Every builder runs on a complete school file; CURSOST's old files go, and nothing of it
// is created again.
TEST(IntakeRun, CompleteSchoolFileLeavesEveryWorkingTable) {
  IntakeHarness harness;
  harness.exchange.Write("CURSOST.DBF", "old");
  harness.exchange.Write("cursost.mdx", "old");
  harness.shell.dialogAnswers.push_back(std::filesystem::path(TTO_FIXTURES_DIR) / "school" /
                                        "realistic.xml");
  harness.Run();

  EXPECT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(harness.exchange.path())) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ASIGNOMT.DBF", "ASIGT.DBF", "AULAT.DBF",
                                             "COUNTSES.DBF", "COUNTSES.MDX", "DIASHORAST.DBF",
                                             "GRUPOST.DBF", "PROFT.DBF"}));
  harness.ExpectTablesFree(
      {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "DIASHORAST", "COUNTSES", "ASIGT"});
}

// A school file that gives nothing to convert is refused before any table is touched:
// rebuilding from it would empty Velmora's tables and report success.
TEST(IntakeRun, SchoolFileWithNothingToConvertIsRefusedAndTouchesNoTable) {
  const std::string whole = SchoolFileXml(kSchoolA);
  struct Case {
    const char* name;
    std::string bytes;
    const char* cause;  // in the message, besides the file's name
  };
  const std::vector<Case> cases = {
      {"NoElements", SchoolFileXml(""), "no contiene nada que convertir"},
      // One of each: every builder takes a lone element like none, so every table would
      // be emptied.
      {"OneOfEachList",
       SchoolFileXml(
           XmlSection("Materias", {Materia("MAT", "M")}) +
           XmlSection("TiposActividad",
                      {XmlElement("TipoActividad", {{"Codigo", "GUA"}, {"Denominacion", "G"}})}) +
           XmlSection("Profesores", {Profesor("P1")}) + XmlSection("Aulas", {Aula("A1")}) +
           XmlSection("Grupos", {XmlElement("Grupo", {{"Codigo", "1A"}})}) +
           XmlSection("Sesiones", {XmlElement("Sesion", {{"Dia", "L"}})})),
       "tienen un solo elemento"},
      {"WrongRoot",
       "<?xml version=\"1.0\"?><Escuela><Materias>" + Materia("MAT", "M") + Materia("LEN", "L") +
           "</Materias></Escuela>",
       "es Escuela, no Centro"},
      {"Truncated", whole.substr(0, whole.size() / 2), "(l\xEDnea "},
      {"Empty", "", "vac\xEDo"},
      {"Binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\xFF", 18), "(l\xEDnea 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeHarness harness;
    harness.RunWith(kSchoolA);
    const auto before = FolderSnapshot(harness.exchange.path());
    harness.shell.dialogAnswers.push_back(harness.files.Write("malo.xml", c.bytes));
    harness.Run();
    const std::string& message = harness.shell.messages.back();
    EXPECT_NE(message.find((harness.files / "malo.xml").string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    EXPECT_EQ(harness.state.ResultadoTransformacion, 1);  // the earlier run's, kept
    EXPECT_FALSE(harness.shell.waiting);
    EXPECT_EQ(FolderSnapshot(harness.exchange.path()), before);
  }
}

// A school file in a folder with accents and a dash: the run keeps the very file, and its
// message names it as it is spelt.
TEST(IntakeRun, SchoolFileInAnAccentedFolderIsNamedAsItIsSpelt) {
  IntakeHarness harness;
  std::filesystem::create_directories(harness.files / "Horarios 2026–27/Ñandú");
  const std::filesystem::path school =
      harness.files.Write("Horarios 2026–27/Ñandú/centro.xml", SchoolFileXml(""));
  harness.shell.dialogAnswers.push_back(school);
  harness.Run();
  EXPECT_EQ(harness.state.FicheroXML, school);
  ASSERT_EQ(harness.shell.messages.size(), 1u);
  constexpr char kSep = testing::kShownSeparator;
  const std::string named = PathToAnsi(harness.files.path()) + kSep + "Horarios 2026\x96" + "27" +
                            kSep + "\xD1" + "and\xFA" + kSep + "centro.xml";
  EXPECT_EQ(harness.shell.messages[0].rfind("El archivo XML " + named + " no contiene nada", 0), 0u)
      << harness.shell.messages[0];
}

// A file whose only content is one list still converts: one teacher list is enough.
TEST(IntakeRun, SchoolFileWithOneSectionIsConverted) {
  IntakeHarness harness;
  harness.RunWith(XmlSection("Profesores", {Profesor("P1"), Profesor("P2")}) + kDepartments);
  EXPECT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("PROFT", kTeachers), kTeachersA);
  EXPECT_TRUE(harness.Read("ASIGNOMT", {}).empty());
}

// --- Errors -------------------------------------------------------------------------------

// The second teacher lacks Apellido2: the catalogue is already rebuilt, PROFT and AULAT
// keep the earlier run's rows (a table is rebuilt whole or not at all), and the message
// says which tables were rebuilt and which were left as they were.
TEST(IntakeRunError, MissingAttributeInTeachersStopsTheRunThere) {
  for (const bool hosted : {false, true}) {
    IntakeHarness harness;
    harness.RunWith(kSchoolA);
    harness.state.NumParametros = hosted ? 2 : 0;
    harness.state.ResultadoTransformacion = 0;  // as a fresh start of the program
    harness.shell.events.clear();
    harness.shell.messages.clear();
    harness.shell.messageKinds.clear();

    harness.RunWith(kSchoolWithBadTeacher);

    EXPECT_EQ(harness.outcome, RunOutcome::Error);
    EXPECT_EQ(harness.shell.messageKinds, std::vector<MessageKind>{MessageKind::Warning});
    ASSERT_EQ(harness.shell.messages.size(), 1u);
    const std::string error = harness.shell.messages[0];
    EXPECT_NE(error.find("Profesor"), std::string::npos) << error;
    EXPECT_NE(error.find("Apellido2"), std::string::npos) << error;
    EXPECT_EQ(harness.shell.events,
              (std::vector<std::string>{"dialog", "wait:on", "wait:off", "message:" + error}));
    EXPECT_FALSE(harness.shell.waiting);
    EXPECT_EQ(harness.shell.closes, 0) << "hosted " << hosted;
    EXPECT_EQ(harness.state.ResultadoTransformacion, 0);

    // The subjects' catalogue was built before the teachers failed, but the tables change
    // as one set: every one is still school A's.
    EXPECT_TRUE(error.ends_with("\r\nNo se ha modificado ninguna tabla.")) << error;
    EXPECT_EQ(harness.Read("ASIGNOMT", kCatalogue), kCatalogueA);
    EXPECT_EQ(harness.Read("PROFT", kTeachers), kTeachersA);
    EXPECT_EQ(harness.Read("AULAT", kRooms), kRoomsA);
    harness.ExpectTablesFree({"ASIGNOMT", "PROFT", "AULAT"});

    // Nothing is held: the next run deletes, creates and opens every table.
    harness.RunWith(kSchoolA);
    EXPECT_EQ(harness.shell.messages.back(), "Proceso finalizado");
    EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
    ExpectTablesOfSchoolA(harness);
  }
}

TEST(IntakeRunError, FlagKeepsItsValueAfterAnError) {
  IntakeHarness harness;
  harness.RunWith(kSchoolA);
  ASSERT_EQ(harness.state.ResultadoTransformacion, 1);
  harness.RunWith(kSchoolWithBadTeacher);
  EXPECT_EQ(harness.state.ResultadoTransformacion, 1);
}

// Velmora holding PROFT: the run ends with the store's error before any table is
// rebuilt, and every table stays as it was.
TEST(IntakeRunError, TableHeldByAnotherProgramEndsTheRun) {
  IntakeHarness harness;
  harness.RunWith(kSchoolA);
  {
    Table velmora{"PROFT"};
    velmora.Open(harness.exchange.path());
    harness.RunWith(kSchoolWithBadTeacher.substr(0, kSchoolWithBadTeacher.find("<Profesores>")));
    EXPECT_NE(harness.shell.messages.back(), "Proceso finalizado");
    EXPECT_NE(harness.shell.messages.back().find("PROFT"), std::string::npos)
        << harness.shell.messages.back();
    EXPECT_FALSE(harness.shell.waiting);
    velmora.Close();
  }
  EXPECT_TRUE(harness.shell.messages.back().ends_with("No se ha modificado ninguna tabla."))
      << harness.shell.messages.back();
  ExpectTablesOfSchoolA(harness);
}

TEST(IntakeRunError, MissingExchangeFolderIsNamed) {
  IntakeHarness harness;
  harness.state.NumParametros = 2;
  const std::filesystem::path missing = harness.exchange / "ZTEMP";
  harness.state.exchange = ExchangeFolder(missing);
  harness.RunWith(kSchoolA);
  ASSERT_EQ(harness.shell.messages.size(), 1u);
  EXPECT_NE(harness.shell.messages[0].find("C:\\ZTEMP"), std::string::npos);
  EXPECT_NE(harness.shell.messages[0].find(missing.string()), std::string::npos);
  EXPECT_EQ(harness.state.ResultadoTransformacion, 0);
  EXPECT_EQ(harness.shell.closes, 0);
  EXPECT_FALSE(harness.shell.waiting);
}

}  // namespace
}  // namespace tto::testing
