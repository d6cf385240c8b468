#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ExchangeMemory.h"
#include "dbase/Table.h"
#include "tests/support/FakeHome.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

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

// Runs transtarvos with the arguments in folder `where`, capturing both streams; the
// environment prefix (env ...) sets its variables.
CliResult RunCli(const std::vector<std::string>& arguments,
                 const std::filesystem::path& where = std::filesystem::current_path(),
                 const std::string& environment = "") {
  ScratchFolder streams;
  const std::filesystem::path out = streams / "out";
  const std::filesystem::path err = streams / "err";
  std::string command =
      "cd " + Quoted(where.string()) + " && " + environment + " " + Quoted(TTO_TRANSTARVOS);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " > " + Quoted(out.string()) + " 2> " + Quoted(err.string());
  const int raw = std::system(command.c_str());
  CliResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFileBytes(out);
  result.err = ReadFileBytes(err);
  return result;
}

TEST(CliTest, UsageErrorsExitWith64AndSayWhatIsWrongOnStandardError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Case cases[] = {
      {{}, "missing command"},
      {{"convertir", "a.xml"}, "unknown command 'convertir'"},
      {{"intake"}, "missing the school file"},
      {{"return", "a.xml", "b.xml"}, "unexpected argument 'b.xml'"},
      {{"dump"}, "missing a table name or .DBF file"},
      {{"intake", "--exchange"}, "--exchange needs a folder"},
      {{"intake", "--exchange=", "a.xml"}, "--exchange needs a folder"},
      {{"intake", "--exchange", "x", "--exchange=y", "a.xml"}, "--exchange given twice"},
      {{"intake", "--verbose", "a.xml"}, "unknown option '--verbose'"},
      {{"intake", ""}, "empty name for the school file"},
      {{"where", "PROFT"}, "unexpected argument 'PROFT'"},
      {{"where", "--quiet"}, "--quiet does not apply here"},
  };
  for (const Case& c : cases) {
    const CliResult result = RunCli(c.arguments);
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "transtarvos: " + c.problem + "\nTry 'transtarvos --help'.\n");
  }
}

TEST(CliTest, HelpAndVersionGoToStandardOutputAndSucceed) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"dump", "--help"}, {"intake", "x", "-h"}}) {
    const CliResult help = RunCli(arguments);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage:\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("transtarvos dump [--exchange DIR] TABLE|FILE"), std::string::npos);
    EXPECT_NE(help.out.find("64  the arguments make no call"), std::string::npos);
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

TEST(CliTest, MissingSchoolFileExitsWith2) {
  ScratchFolder exchange;
  const CliResult intake =
      RunCli({"intake", "--exchange", exchange.path().string(), "nada.xml"}, exchange.path());
  EXPECT_EQ(intake.status, 2);
  EXPECT_EQ(intake.out, "");
  EXPECT_EQ(intake.err, "No existe archivo\n");
  EXPECT_FALSE(std::filesystem::exists(exchange / "ASIGNOMT.DBF"));

  const CliResult back =
      RunCli({"return", "--exchange", exchange.path().string(), "nada.xml"}, exchange.path());
  EXPECT_EQ(back.status, 2);
  EXPECT_EQ(back.out,
            "Deber\xC3\xA1 Abrir el fichero XML de ORDALIS,\n"
            "desde el cual realiz\xC3\xB3 la Importaci\xC3\xB3n a Velmora\n");
  EXPECT_EQ(back.err, "No existe archivo XML o Soluci\xC3\xB3n.\n");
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
  for (const char* run : {"intake", "return"}) {
    SCOPED_TRACE(run);
    const CliResult refused = RunCliAt(home, {run, school});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, several.err);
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

}  // namespace
}  // namespace tto::testing
