#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/AnsiText.h"
#include "dbase/Table.h"
#include "os/FileError.h"
#include "tests/support/FakeHome.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScratchFolder.h"
#include "wine/ExchangeMemory.h"

namespace tto::testing {
namespace {

// The program's state (the kept tables, the history) goes to a scratch folder, for every
// run of the program too, never to the state of the person running the tests.
class IsolatedState : public ::testing::Environment {
 public:
  void SetUp() override { IsolateProgramState(); }
};
[[maybe_unused]] ::testing::Environment* const kIsolatedState =
    ::testing::AddGlobalTestEnvironment(new IsolatedState);

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs transtarvos with the arguments in folder `where`, capturing both streams (standard
// output goes to outputTo instead when one is given); the environment prefix (env ...) sets
// its variables.
CliResult RunCli(const std::vector<std::string>& arguments,
                 const std::filesystem::path& where = std::filesystem::current_path(),
                 const std::string& environment = "", const std::string& outputTo = "") {
  ScratchFolder streams;
  const std::filesystem::path out = streams / "out";
  const std::filesystem::path err = streams / "err";
  std::string command =
      "cd " + Quoted(where.string()) + " && " + environment + " " + Quoted(TTO_TRANSTARVOS);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command +=
      " > " + Quoted(outputTo.empty() ? out.string() : outputTo) + " 2> " + Quoted(err.string());
  const int raw = std::system(command.c_str());
  CliResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (outputTo.empty()) result.out = ReadFileBytes(out);
  result.err = ReadFileBytes(err);
  return result;
}

std::string RealisticSchool() {
  return std::string(TTO_FIXTURES_DIR) + "/school/realistic.xml";
}

TEST(CliTest, UsageErrorsExitWith64AndSayWhatIsWrongOnStandardErrorInSpanish) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;  // UTF-8
  };
  const Case cases[] = {
      {{}, "falta la orden"},
      {{"convertir", "a.xml"}, "orden desconocida \u00ABconvertir\u00BB"},
      {{"Exportar", "a.xml"}, "orden desconocida \u00ABExportar\u00BB"},
      {{"intake"}, "falta el archivo del centro"},
      {{"importar"}, "falta el archivo del centro"},
      {{"return", "a.xml", "b.xml"}, "sobra el argumento \u00ABb.xml\u00BB"},
      {{"dump"}, "falta la tabla o el archivo .DBF"},
      {{"install-bridge"}, "falta la carpeta de Velmora"},
      {{"intake", "--exchange"}, "--exchange necesita una carpeta"},
      {{"intake", "--exchange=", "a.xml"}, "--exchange necesita una carpeta"},
      {{"intake", "--exchange", "x", "--exchange=y", "a.xml"}, "--exchange est\u00E1 dos veces"},
      {{"check", "--report"}, "--report necesita un archivo"},
      {{"intake", "--verbose", "a.xml"}, "opci\u00F3n desconocida \u00AB--verbose\u00BB"},
      {{"intake", ""}, "falta el archivo del centro: el nombre est\u00E1 vac\u00EDo"},
      {{"where", "PROFT"}, "sobra el argumento \u00ABPROFT\u00BB"},
      {{"where", "--quiet"}, "--quiet no sirve para where"},
      {{"dump", "--all", "PROFT"}, "--all no sirve para dump"},
      {{"comprobar", "--exchange", "x", "a.xml"},
       "--exchange no sirve para check: no toca ninguna tabla"},
      {{"install-bridge", "--exchange", "x", "C:\\Velmora"},
       "--exchange no sirve para install-bridge"},
  };
  for (const Case& c : cases) {
    const CliResult result = RunCli(c.arguments);
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "transtarvos: " + c.problem + "\nPruebe 'transtarvos --help'.\n");
  }
}

// The help is one screen a person scans: Spanish, every command with its Spanish name where
// it has one, no line wider than a terminal.
TEST(CliTest, HelpAndVersionGoToStandardOutputAndSucceed) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"dump", "--help"}, {"intake", "x", "-h"}}) {
    const CliResult help = RunCli(arguments);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("\nUso:\n"), std::string::npos) << help.out;
    for (const char* piece :
         {"  transtarvos intake|exportar CENTRO.xml\n",
          "  transtarvos return|importar CENTRO.xml\n",
          "  transtarvos check|comprobar CENTRO.xml\n", "  transtarvos dump TABLA|ARCHIVO.DBF\n",
          "  transtarvos where\n", "\nOpciones:\n", "  --all ",
          "64  los argumentos no forman ninguna orden", "man -L es transtarvos"}) {
      EXPECT_NE(help.out.find(piece), std::string::npos) << piece << " in\n" << help.out;
    }
    std::size_t start = 0;
    while (start < help.out.size()) {
      const std::size_t end = help.out.find('\n', start);
      const std::string line = help.out.substr(start, end - start);
      std::size_t columns = 0;  // characters, not bytes
      for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << line;
      start = end + 1;
    }
    EXPECT_EQ(help.err, "");
  }
  const CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "transtarvos 1.0.0\n");
  EXPECT_EQ(version.err, "");
}

// A small table with text that needs the code page: Ñ and ú in Windows-1252.
void WriteTeachers(const std::filesystem::path& folder) {
  CreateTable(folder, "PROFT", {{"ABREV", FieldKind::Text, 5}, {"NOMBRE", FieldKind::Text, 20}});
  Table table("PROFT");
  OpenTable open(table, folder);
  table.Append();
  table.SetText("ABREV", "NU01");
  table.SetText("NOMBRE", "N\xFA\xF1\x65z Pe\xD1\x61");
  table.Post();
  table.Append();
  table.SetText("ABREV", "GA01");
  table.SetText("NOMBRE",
                "Garc\xED"
                "a");
  table.Post();
  open.Close();
}

TEST(CliTest, DumpPrintsFieldsThenRowsInUtf8ByTableNameOrFile) {
  ScratchFolder exchange;
  WriteTeachers(exchange.path());
  const std::string expected =
      "ABREV C 5 0 | NOMBRE C 20 0\n"
      "NU01 | N\xC3\xBA\xC3\xB1"
      "ez Pe\xC3\x91"
      "a\n"
      "GA01 | Garc\xC3\xAD"
      "a\n";

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::filesystem::path where;
  };
  const Case cases[] = {
      {"table name in any case", {"dump", "--exchange", exchange.path().string(), "proft"}, {}},
      {"file by absolute path", {"dump", (exchange / "PROFT.DBF").string()}, {}},
      {"file in the working folder", {"dump", "PROFT.DBF"}, exchange.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = c.where.empty() ? RunCli(c.arguments) : RunCli(c.arguments, c.where);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected);
  }
}

TEST(CliTest, DumpOfAMissingTableIsAnErrorNamingIt) {
  ScratchFolder exchange;
  const CliResult byName = RunCli({"dump", "--exchange", exchange.path().string(), "SOLUC"});
  EXPECT_EQ(byName.status, 1);
  EXPECT_EQ(byName.out, "");
  EXPECT_NE(byName.err.find("SOLUC"), std::string::npos) << byName.err;

  const CliResult byFile = RunCli({"dump", (exchange / "nada.dbf").string()});
  EXPECT_EQ(byFile.status, 1);
  EXPECT_EQ(byFile.err, "No existe el archivo " + (exchange / "nada.dbf").string() + "\n");

  const CliResult noFolder = RunCli({"dump", "--exchange", (exchange / "none").string(), "PROFT"});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.err.find("C:\\ZTEMP"), std::string::npos) << noFolder.err;
}

// A run that finds no file says which file, and where it looked: the school file by its
// full path, SOLUC by its exchange folder. The messages' first lines stay the window's.
TEST(CliTest, MissingSchoolFileOrSolutionExitsWith2AndSaysWhichAndWhere) {
  ScratchFolder exchange;
  const std::string missing = (exchange / "nada.xml").string();
  const std::string noSoluc = "Falta la soluci\xC3\xB3n SOLUC.DBF en la carpeta de intercambio " +
                              exchange.path().string() + "\n";
  const std::string noXmlOrSoluc = "No existe archivo XML o Soluci\xC3\xB3n.\n";
  const std::string reminder =
      "Deber\xC3\xA1 Abrir el fichero XML de ORDALIS,\n"
      "desde el cual realiz\xC3\xB3 la Importaci\xC3\xB3n a Velmora\n";
  exchange.Write("centro.xml", ReadFileBytes(RealisticSchool()));
  std::filesystem::create_directory(exchange / "carpeta.xml");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"intake",
       {"intake", "nada.xml"},
       "",
       "No existe archivo\nFalta el archivo XML: " + missing + "\n"},
      {"intake of a folder",
       {"exportar", "carpeta.xml"},
       "",
       "No existe archivo\nEl archivo XML elegido es una carpeta: " +
           (exchange / "carpeta.xml").string() + "\n"},
      {"check",
       {"check", "nada.xml"},
       "",
       "No existe archivo\nFalta el archivo XML: " + missing + "\n"},
      {"return, neither there",
       {"return", "nada.xml"},
       reminder,
       noXmlOrSoluc + "Falta el archivo XML: " + missing + "\n" + noSoluc},
      {"return, SOLUC missing", {"importar", "centro.xml"}, reminder, noXmlOrSoluc + noSoluc},
      {"return, quiet: the message alone, without the reminder",
       {"return", "--quiet", "centro.xml"},
       "",
       noXmlOrSoluc + noSoluc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.arguments;
    if (arguments[0] != "check") {
      arguments.insert(arguments.begin() + 1, {"--exchange", exchange.path().string()});
    }
    const CliResult result = RunCli(arguments, exchange.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(exchange / "ASIGNOMT.DBF"));

  // No exchange folder: the line says so, with the folder's own error.
  const CliResult noFolder = RunCli(
      {"return", "-q", "--exchange", (exchange / "ZTEMP").string(), "centro.xml"}, exchange.path());
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_EQ(noFolder.err, noXmlOrSoluc +
                              "Falta la soluci\xC3\xB3n SOLUC.DBF: No existe la carpeta de "
                              "intercambio C:\\ZTEMP (" +
                              (exchange / "ZTEMP").string() + ")\n");
}

TEST(CliTest, CompletedIntakeExitsWith0AndAFailedOneWith1) {
  ScratchFolder exchange;
  const std::string school = std::string(TTO_FIXTURES_DIR) + "/school/realistic.xml";
  const CliResult done =
      RunCli({"intake", "--quiet", "--exchange", exchange.path().string(), school});
  EXPECT_EQ(done.err, "");
  EXPECT_EQ(done.out, "Proceso finalizado\n");
  EXPECT_EQ(done.status, 0);
  EXPECT_TRUE(std::filesystem::exists(exchange / "ASIGT.DBF"));

  // The school file given relative to the working folder is found there.
  ScratchFolder work;
  work.Write("centro.xml",
             "<Centro><Materias><Materia Codigo=\"MATE01\"/><Materia Codigo=\"LENG01\"/>"
             "</Materias></Centro>");
  const CliResult failed =
      RunCli({"intake", "--exchange=" + exchange.path().string(), "centro.xml"}, work.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("Denominacion"), std::string::npos) << failed.err;

  const CliResult noFolder = RunCli({"intake", "--exchange", (work / "none").string(), school});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.err.find("C:\\ZTEMP"), std::string::npos) << noFolder.err;
}

// The summary follows the message; --report writes it as JSON whatever the outcome; check
// says what an intake would meet, touches no table, and its verdict is the intake's.
TEST(CliTest, SummaryReportAndCheckAgreeWithTheIntake) {
  ScratchFolder exchange;
  ScratchFolder work;
  const std::string example = std::string(TTO_FIXTURES_DIR) + "/../../examples/centro.xml";
  const std::filesystem::path report = work / "report.json";

  const CliResult check = RunCli({"check", "--report", report.string(), example});
  EXPECT_EQ(check.status, 3) << check.out << check.err;
  EXPECT_NE(check.out.find("C\xC3\xB3"
                           "digos largos acortados: 5"),
            std::string::npos)
      << check.out;
  EXPECT_TRUE(std::filesystem::is_empty(exchange.path()));
  const std::string checkJson = ReadFileBytes(report);
  EXPECT_NE(checkJson.find("\"run\": \"check\""), std::string::npos) << checkJson;
  EXPECT_NE(checkJson.find("{\"kind\": \"code-shortened\""), std::string::npos) << checkJson;

  const CliResult done = RunCli(
      {"intake", "--exchange", exchange.path().string(), "--report", report.string(), example});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out.rfind("Proceso finalizado\nCarpeta de intercambio: ", 0), 0u) << done.out;
  EXPECT_NE(done.out.find("ASIGT 379"), std::string::npos) << done.out;
  const std::string json = ReadFileBytes(report);
  for (const std::string& piece :
       {std::string("\"outcome\": \"completed\""), std::string("\"error\": null"),
        std::string("\"ASIGT\": 379"), std::string("\"kind\": \"load-rounded-up\", "),
        std::string("\"count\": 6")}) {
    EXPECT_NE(json.find(piece), std::string::npos) << piece << " in " << json;
  }

  // A file that stops the intake: check says 1, and so does the intake, with the same error.
  work.Write("roto.xml",
             "<Centro><Materias><Materia Codigo=\"MATE01\"/><Materia Codigo=\"LENG01\"/>"
             "</Materias></Centro>");
  const CliResult broken = RunCli({"check", "roto.xml"}, work.path());
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("Atributos que faltan: 2"), std::string::npos) << broken.out;
  const CliResult failed = RunCli(
      {"intake", "--exchange", exchange.path().string(), "--report", report.string(), "roto.xml"},
      work.path());
  EXPECT_EQ(failed.status, 1);
  // The intake's error goes on to say which tables it left as they were.
  EXPECT_EQ(failed.err.rfind(broken.err.substr(0, broken.err.size() - 1), 0), 0u)
      << failed.err << broken.err;
  EXPECT_NE(ReadFileBytes(report).find("\"outcome\": \"error\""), std::string::npos);
}

// The example lines printed under a kind of note: the lines after its title that are
// indented deeper.
std::vector<std::string> LinesUnder(const std::string& out, const std::string& title) {
  std::vector<std::string> lines;
  std::size_t at = out.find("\n  " + title + ": ");
  if (at == std::string::npos) return lines;
  at = out.find('\n', at + 1) + 1;
  while (at < out.size() && out.compare(at, 4, "    ") == 0) {
    const std::size_t end = out.find('\n', at);
    lines.push_back(out.substr(at + 4, end - at - 4));
    at = end + 1;
  }
  return lines;
}

// check and --report list every example of every note: fixing codes in Ordalis takes the
// whole list. A run's printed summary shows the first three and says how many more there
// are and how to see them; --all shows them all.
TEST(CliTest, CheckAndTheReportListEveryNoteAndARunSaysHowManyMore) {
  ScratchFolder exchange;
  ScratchFolder work;
  const std::string example = std::string(TTO_FIXTURES_DIR) + "/../../examples/centro.xml";
  const std::string shortened =
      "C\xC3\xB3"
      "digos largos acortados";
  const std::filesystem::path report = work / "informe.json";

  const CliResult check = RunCli({"comprobar", "--report", report.string(), example});
  EXPECT_EQ(check.status, 3) << check.err;
  const std::vector<std::string> all = LinesUnder(check.out, shortened);
  ASSERT_EQ(all.size(), 5u) << check.out;
  for (const std::string& line : all)
    EXPECT_NE(line.find("l\xC3\xADnea "), std::string::npos) << line;
  EXPECT_EQ(check.out.find("..."), std::string::npos) << check.out;
  const std::string json = ReadFileBytes(report);
  const std::size_t group = json.find("{\"kind\": \"code-shortened\"");
  ASSERT_NE(group, std::string::npos) << json;
  const std::string groupJson = json.substr(group, json.find('\n', group) - group);
  std::size_t examples = 0;
  for (std::size_t at = groupJson.find("{\"element\""); at != std::string::npos;
       at = groupJson.find("{\"element\"", at + 1)) {
    ++examples;
  }
  EXPECT_EQ(examples, 5u) << groupJson;

  const CliResult intake = RunCli({"exportar", "--exchange", exchange.path().string(), example});
  EXPECT_EQ(intake.status, 0) << intake.err;
  const std::vector<std::string> some = LinesUnder(intake.out, shortened);
  EXPECT_EQ(some, (std::vector<std::string>{all[0], all[1], all[2],
                                            "... y 2 m\xC3\xA1s (--all los muestra todos)"}))
      << intake.out;

  const CliResult whole =
      RunCli({"intake", "--all", "--exchange", exchange.path().string(), example});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(LinesUnder(whole.out, shortened), all) << whole.out;
}

// The parser's reason for a broken school file reads in Spanish, with the fault's line
// once, inside the run's Spanish error.
TEST(CliTest, ASchoolFileThatDoesNotParseIsToldInSpanishWithItsLineOnce) {
  ScratchFolder exchange;
  const std::string school = ReadFileBytes(RealisticSchool());
  const std::string cut = school.substr(0, school.find("</Materias>"));
  const std::filesystem::path file = exchange.Write("cortado.xml", cut);
  const long lastLine = static_cast<long>(std::count(cut.begin(), cut.end(), '\n')) + 1;
  const CliResult intake =
      RunCli({"intake", "--exchange", exchange.path().string(), file.string()});
  EXPECT_EQ(intake.status, 1);
  EXPECT_EQ(intake.err, "El archivo XML " + file.string() +
                            " no se puede leer: el archivo termina sin cerrar el elemento "
                            "Materias: parece cortado (l\xC3\xADnea " +
                            std::to_string(lastLine) + "). No se ha modificado ninguna tabla.\n");
}

// The system's reason for an error number, as the terminal shows it.
std::string Reason(int error) {
  return AnsiToUtf8(files::ReasonForErrorNumber(error));
}

// Paths with accents and a dash read on the terminal and in the report byte for byte as
// they were given: the school file in a message, the exchange folder in the summary.
TEST(CliTest, AccentedPathsReadAsTheyWereGiven) {
  ScratchFolder work;
  const std::string folder = work.path().string() + "/Horarios 2026–27/Ñandú";
  const std::string exchange = folder + "/ZTEMP";
  std::filesystem::create_directories(exchange);
  const std::string nothing = folder + "/vacío.xml";
  std::ofstream(nothing) << "<Centro Codigo=\"1\"/>";

  const CliResult refused = RunCli({"check", nothing});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind("El archivo XML " + nothing + " no contiene nada que convertir", 0),
            0u)
      << refused.err;

  const std::filesystem::path report = work / "informe.json";
  const CliResult done =
      RunCli({"intake", "--exchange", exchange, "--report", report.string(), RealisticSchool()});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.out.find("\nCarpeta de intercambio: " + exchange + "\n"), std::string::npos)
      << done.out;
  const std::string json = ReadFileBytes(report);
  EXPECT_NE(json.find("\"exchange\": \"" + exchange + "\","), std::string::npos) << json;
}

// --report writes where it points and replaces nothing but a regular file: the standard
// output it already prints to, a pipe another program reads, a device, a file at the end of
// links (the links kept).
TEST(CliReport, GoesWhereItPointsAndReplacesOnlyARegularFile) {
  namespace fs = std::filesystem;
  ScratchFolder exchange;
  ScratchFolder work;
  const std::string school = RealisticSchool();
  auto intake = [&](const fs::path& report) {
    return RunCli({"intake", "--quiet", "--exchange", exchange.path().string(), "--report",
                   report.string(), school});
  };
  const std::string jsonStart = "{\n  \"run\": \"intake\",\n  \"outcome\": \"completed\"";

  // As /dev/stdout is: a link to the process's own standard output.
  fs::create_symlink("/proc/self/fd/1", work / "salida");
  const CliResult toStdout = intake(work / "salida");
  EXPECT_EQ(toStdout.err, "");
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.out.rfind("Proceso finalizado\n" + jsonStart, 0), 0u) << toStdout.out;
  EXPECT_TRUE(fs::is_symlink(work / "salida"));

  // A device, through a link of ours: written to, the link kept.
  fs::create_symlink("/dev/null", work / "nada");
  const CliResult toNull = intake(work / "nada");
  EXPECT_EQ(toNull.err, "");
  EXPECT_EQ(toNull.status, 0);
  EXPECT_EQ(fs::read_symlink(work / "nada"), "/dev/null");

  // A named pipe: another program reads the report as it comes.
  const fs::path pipe = work / "tuberia";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] {
    std::ifstream in(pipe, std::ios::binary);
    piped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const CliResult toPipe = intake(pipe);
  // A run that never opened the pipe must not leave the reader waiting for ever.
  const int release = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) ::close(release);
  reader.join();
  EXPECT_EQ(toPipe.err, "");
  EXPECT_EQ(toPipe.status, 0);
  EXPECT_EQ(piped.rfind(jsonStart, 0), 0u) << piped;
  EXPECT_TRUE(fs::is_fifo(pipe));

  // A chain of links to a file, relative ones too: the file gets the report.
  fs::create_directory(work / "informes");
  work.Write("informes/ultimo.json", "viejo");
  fs::create_symlink("informes/ultimo.json", work / "enlace1");
  fs::create_symlink(work / "enlace1", work / "enlace2");
  const CliResult throughLinks = intake(work / "enlace2");
  EXPECT_EQ(throughLinks.status, 0) << throughLinks.err;
  EXPECT_EQ(ReadFileBytes(work / "informes/ultimo.json").rfind(jsonStart, 0), 0u);
  EXPECT_EQ(fs::read_symlink(work / "enlace1"), "informes/ultimo.json");
  EXPECT_TRUE(fs::is_symlink(work / "enlace2"));

  // A link to a file not there yet: the file is made where the link points, as the
  // shell's ">" makes it.
  fs::create_symlink("informes/nuevo.json", work / "pendiente");
  const CliResult dangling = intake(work / "pendiente");
  EXPECT_EQ(dangling.status, 0) << dangling.err;
  EXPECT_TRUE(fs::is_symlink(work / "pendiente"));
  EXPECT_EQ(ReadFileBytes(work / "informes/nuevo.json").rfind(jsonStart, 0), 0u);
}

// A report that cannot be written does not hide that the run completed: its message stands,
// the report's failure is said on stderr, and the status is 4, not a run error.
TEST(CliReport, ThatCannotBeWrittenLeavesTheCompletedRunItsMessageAndExits4) {
  ScratchFolder exchange;
  ScratchFolder work;
  struct Case {
    std::string report;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/full", Reason(ENOSPC)},
      {work.path().string(), Reason(EISDIR)},
      {(work / "sin-carpeta" / "r.json").string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    const CliResult result = RunCli({"intake", "--quiet", "--exchange", exchange.path().string(),
                                     "--report", c.report, RealisticSchool()});
    EXPECT_EQ(result.out, "Proceso finalizado\n");
    EXPECT_EQ(result.err.rfind("No se puede escribir el informe ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(result.status, 4);
  }
  EXPECT_TRUE(std::filesystem::exists(exchange / "ASIGT.DBF"));

  // A run that ended with an error keeps its own status.
  const CliResult failed = RunCli({"intake", "--quiet", "--exchange", (work / "no").string(),
                                   "--report", "/dev/full", RealisticSchool()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("No se puede escribir el informe /dev/full"), std::string::npos)
      << failed.err;
}

// The report names its run with the command's word, also when the run found no file.
TEST(CliReport, NamesTheRunWithTheCommandsWord) {
  ScratchFolder exchange;
  ScratchFolder work;
  const std::filesystem::path report = work / "informe.json";
  for (const std::string run : {"intake", "return", "check"}) {
    SCOPED_TRACE(run);
    std::vector<std::string> arguments = {run, "--report", report.string(), "nada.xml"};
    if (run != "check") {
      arguments.insert(arguments.begin() + 1, {"--exchange", exchange.path().string()});
    }
    EXPECT_EQ(RunCli(arguments, work.path()).status, 2);
    const std::string json = ReadFileBytes(report);
    EXPECT_EQ(json.rfind("{\n  \"run\": \"" + run + "\",\n  \"outcome\": \"nofile\",\n", 0), 0u)
        << json;
  }
}

// A report over one of the run's own files would destroy it: refused before the run, as
// a usage error, whatever the case of the name or the links on the way.
TEST(CliReport, OverATableTheSchoolOrTheResultFileIsAUsageError) {
  namespace fs = std::filesystem;
  ScratchFolder exchange;
  ScratchFolder work;
  const fs::path school = work.Write("centro.xml", ReadFileBytes(RealisticSchool()));
  ASSERT_EQ(
      RunCli({"intake", "--quiet", "--exchange", exchange.path().string(), school.string()}).status,
      0);
  const auto tables = FolderSnapshot(exchange.path());
  fs::create_symlink(exchange / "PROFT.DBF", work / "enlace.dbf");
  work.Write("ResultadoTarvoscentro.xml", "<resultado/>");

  struct Case {
    const char* run;
    fs::path report;
    const char* names;
  };
  const Case cases[] = {
      {"return", exchange / "PROFT.DBF", "PROFT.DBF, un archivo de las tablas de Velmora"},
      {"intake", exchange / "asigt.dbf", "asigt.dbf, un archivo de las tablas de Velmora"},
      {"intake", exchange / "ASIGT.MDX", "ASIGT.MDX, un archivo de las tablas de Velmora"},
      {"return", exchange / "SOLUC.DBF", "SOLUC.DBF, un archivo de las tablas de Velmora"},
      {"return", work / "enlace.dbf", "PROFT.DBF, un archivo de las tablas de Velmora"},
      {"intake", school, "el archivo del centro"},
      {"check", school, "el archivo del centro"},
      {"return", work / "ResultadoTarvoscentro.xml", "el archivo de resultado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report.string());
    std::vector<std::string> arguments = {c.run, "--report", c.report.string(), "centro.xml"};
    if (std::string(c.run) != "check") {
      arguments.insert(arguments.begin() + 1, {"--exchange", exchange.path().string()});
    }
    const CliResult result = RunCli(arguments, work.path());
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("transtarvos: --report sobrescribir\xC3\xAD"
                               "a ",
                               0),
              0u)
        << result.err;
    EXPECT_NE(result.err.find(c.names), std::string::npos) << result.err;
  }
  EXPECT_TRUE(FolderSnapshot(exchange.path()) == tables);
  EXPECT_EQ(ReadFileBytes(school), ReadFileBytes(RealisticSchool()));
  EXPECT_EQ(ReadFileBytes(work / "ResultadoTarvoscentro.xml"), "<resultado/>");
}

// Output that does not reach standard output (a full disk) is no success: a printout
// command fails with 1, a completed run says that its summary was lost with 4.
TEST(CliTest, StandardOutputThatCannotBeWrittenIsAFailureSaidOnStandardError) {
  ScratchFolder exchange;
  WriteTeachers(exchange.path());
  const std::string message =
      "No se puede escribir la salida est\xC3\xA1ndar: " + Reason(ENOSPC) + "\n";
  const CliResult dump =
      RunCli({"dump", "--exchange", exchange.path().string(), "PROFT"}, {}, "", "/dev/full");
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(dump.err, message);
  const CliResult help = RunCli({"--help"}, {}, "", "/dev/full");
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, message);

  const CliResult intake = RunCli(
      {"intake", "--exchange", exchange.path().string(), RealisticSchool()}, {}, "", "/dev/full");
  EXPECT_EQ(intake.status, 4);
  EXPECT_EQ(intake.err, message);
  EXPECT_TRUE(std::filesystem::exists(exchange / "ASIGT.DBF"));
}

// transtarvos in the fake home, with its environment only.
CliResult RunCliAt(const FakeHome& home, const std::vector<std::string>& arguments) {
  return RunCli(arguments, home.path(), home.CommandPrefix());
}

// `where` says which folder the runs would use and which rule chose it; a search that
// finds none or several says so, and the runs refuse alike, touching no table.
TEST(CliWhere, PrintsTheFolderAndTheRuleThatChoseItAndTheRunsFollowIt) {
  FakeHome home;
  const std::string school = std::string(TTO_FIXTURES_DIR) + "/school/realistic.xml";
  const std::string hint =
      "Indique la carpeta con --exchange CARPETA, o el prefijo con la variable WINEPREFIX.\n";

  const CliResult none = RunCliAt(home, {"where"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err.rfind("No existe la carpeta de intercambio C:\\ZTEMP en ning\xC3\xBAn "
                           "prefijo de Wine conocido. Se ha buscado en:\n  " +
                               (home / ".wine").string() + "\n",
                           0),
            0u)
      << none.err;
  EXPECT_TRUE(none.err.ends_with("/.cxoffice/*\n" + hint)) << none.err;
  const CliResult noneIntake = RunCliAt(home, {"intake", "--quiet", school});
  EXPECT_EQ(noneIntake.status, 1);
  EXPECT_EQ(noneIntake.err, none.err);

  const std::filesystem::path bottle = home / ".local/share/bottles/bottles/Velmora";
  const std::filesystem::path exchange = home.MakePrefix(bottle, "ztemp");
  const CliResult one = RunCliAt(home, {"where"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, exchange.string() + "\nPrefijo: Bottles \xC2\xABVelmora\xC2\xBB (" +
                         bottle.string() +
                         ")\nElegida por: la b\xC3\xBAsqueda (es el \xC3\xBAnico prefijo de "
                         "Wine conocido con C:\\ZTEMP)\n");

  const std::filesystem::path other = home.MakePrefix(home / ".cxoffice/Velmora");
  const CliResult several = RunCliAt(home, {"where"});
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.out, "");
  EXPECT_EQ(several.err.rfind("Hay varias carpetas de intercambio C:\\ZTEMP", 0), 0u)
      << several.err;
  EXPECT_NE(several.err.find(exchange.string()), std::string::npos) << several.err;
  EXPECT_NE(several.err.find(other.string()), std::string::npos) << several.err;
  for (const std::string run : {"intake", "return"}) {
    SCOPED_TRACE(run);
    const std::filesystem::path report = home / "informe.json";
    const CliResult refused = RunCliAt(home, {run, "--report", report.string(), school});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, several.err);
    const std::string json = ReadFileBytes(report);
    EXPECT_EQ(json.rfind("{\n  \"run\": \"" + run + "\",\n  \"outcome\": \"error\",\n", 0), 0u)
        << json;
  }
  EXPECT_TRUE(std::filesystem::is_empty(exchange));
  EXPECT_TRUE(std::filesystem::is_empty(other));

  // The window's choice, remembered: the command line follows it too.
  RememberExchange(UserFolders::Current(), other);
  const CliResult remembered = RunCliAt(home, {"where"});
  EXPECT_EQ(remembered.status, 0) << remembered.err;
  EXPECT_EQ(remembered.out,
            other.string() + "\nPrefijo: CrossOver \xC2\xABVelmora\xC2\xBB (" +
                (home / ".cxoffice/Velmora").string() +
                ")\nElegida por: la elecci\xC3\xB3n recordada de una vez anterior\nRecordada en: " +
                (home / ".config/transtarvosordalis/exchange.conf").string() + "\n");
  const CliResult intake = RunCliAt(home, {"intake", "--quiet", school});
  EXPECT_EQ(intake.status, 0) << intake.err;
  EXPECT_TRUE(std::filesystem::exists(other / "ASIGT.DBF"));
  EXPECT_TRUE(std::filesystem::is_empty(exchange));

  home.Set("WINEPREFIX", bottle.string());
  const CliResult variable = RunCliAt(home, {"where"});
  EXPECT_EQ(variable.status, 0) << variable.err;
  EXPECT_TRUE(variable.out.ends_with("\nElegida por: la variable WINEPREFIX\n")) << variable.out;
  EXPECT_EQ(variable.out.rfind(exchange.string() + "\n", 0), 0u) << variable.out;

  const std::filesystem::path missing = home / "ninguna";
  const CliResult option = RunCliAt(home, {"where", "--exchange", missing.string()});
  EXPECT_EQ(option.status, 1);
  EXPECT_EQ(option.out, missing.string() + "\nElegida por: la opci\xC3\xB3n --exchange\n");
  EXPECT_EQ(option.err,
            "No existe la carpeta de intercambio C:\\ZTEMP (" + missing.string() + ")\n");
}

// Every intake keeps the tables it replaced: `undo` puts them back and `history` lists them
// with every run, as text and as JSON.
TEST(CliUndo, UndoPutsBackTheTablesAndHistoryListsGenerationsAndRuns) {
  ScratchFolder exchange;
  const std::string schoolA = std::string(TTO_FIXTURES_DIR) + "/school/realistic.xml";
  const std::string schoolB = std::string(TTO_SOURCE_DIR) + "/examples/centro.xml";
  const std::string folder = "--exchange=" + exchange.path().string();
  ASSERT_EQ(RunCli({"intake", "--quiet", folder, schoolA}).status, 0);
  const auto a = FolderSnapshot(exchange.path());
  const CliResult intakeB = RunCli({"intake", folder, schoolB});
  ASSERT_EQ(intakeB.status, 0) << intakeB.err;
  EXPECT_NE(intakeB.out.find("Tablas anteriores guardadas en la copia 2"), std::string::npos)
      << intakeB.out;

  const CliResult undo = RunCli({"undo", folder});
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.out.find("Tablas repuestas de la copia 2"), std::string::npos) << undo.out;
  EXPECT_EQ(FolderSnapshot(exchange.path()), a);

  ScratchFolder reports;
  const CliResult history =
      RunCli({"history", folder, "--report", (reports / "history.json").string()});
  ASSERT_EQ(history.status, 0) << history.err;
  // Newest first: the undo, then the two intakes, each with its school file.
  const std::size_t undone = history.out.find("deshacer  finalizado");
  const std::size_t second = history.out.find("exportación  finalizado  " + schoolB);
  const std::size_t first = history.out.find("exportación  finalizado  " + schoolA);
  EXPECT_NE(undone, std::string::npos) << history.out;
  EXPECT_LT(undone, second) << history.out;
  EXPECT_LT(second, first) << history.out;
  const std::string json = ReadFileBytes(reports / "history.json");
  EXPECT_NE(json.find("\"generations\": [\n    {\"number\": 3, \"run\": \"undo\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"run\": \"intake\", \"outcome\": \"completed\", \"school_file\": \"" +
                      schoolA + "\""),
            std::string::npos)
      << json;

  // The undo's own report names the generations.
  const CliResult again =
      RunCli({"undo", "--quiet", folder, "--report", (reports / "undo.json").string(), "3"});
  ASSERT_EQ(again.status, 0) << again.err;
  const std::string report = ReadFileBytes(reports / "undo.json");
  EXPECT_NE(report.find("\"run\": \"undo\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"restored_generation\": 3"), std::string::npos) << report;
  EXPECT_NE(report.find("\"kept_generation\": 4"), std::string::npos) << report;
}

TEST(CliUndo, WrongArgumentsAreUsageErrorsAndNothingToUndoIsAnError) {
  ScratchFolder exchange;
  const std::string folder = "--exchange=" + exchange.path().string();
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"undo", folder, "dos"},
                                                    {"undo", folder, "0"},
                                                    {"undo", folder, "1", "2"},
                                                    {"history", folder, "1"},
                                                    {"history", folder, "--quiet"}}) {
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, 64) << arguments.back() << ": " << result.err;
  }
  const CliResult nothing = RunCli({"undo", folder});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("No hay tablas guardadas"), std::string::npos) << nothing.err;
  EXPECT_TRUE(FolderSnapshot(exchange.path()).empty());
  const CliResult empty = RunCli({"history", folder});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_NE(empty.out.find("No hay tablas guardadas"), std::string::npos) << empty.out;
}

}  // namespace
}  // namespace tto::testing
