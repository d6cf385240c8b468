// Both directions through the command line on the realistic school file: intake builds
// the working tables; a solution made here from those tables places every session of every
// teaching load of ASIGT, a few tasks and rows Velmora may leave behind (unplaced, unknown
// codes); return writes the result file, which is compared with its golden copy in
// tests/fixtures/golden/ResultadoTarvosrealistic.xml (the export stamp aside) and checked
// to carry every placed lesson in the school file's own codes.
//
// To rewrite the golden file after a deliberate change, run this test with
// TTO_UPDATE_GOLDEN=1 and check the differences by hand before committing them.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/AnsiText.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "tests/e2e/CliRun.h"
#include "tests/support/ScratchFolder.h"
#include "winrules/Conversions.h"

namespace tto::testing {
namespace {

const std::filesystem::path kSchoolFile =
    std::filesystem::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";
const std::filesystem::path kGoldenFile =
    std::filesystem::path(TTO_FIXTURES_DIR) / "golden" / "ResultadoTarvosrealistic.xml";

// Every row of a table as field -> text, read through the store.
std::vector<std::map<std::string, std::string>> Rows(const std::filesystem::path& folder,
                                                     const std::string& name) {
  Table table{name};
  OpenTable open(table, folder);
  const std::vector<FieldInfo> fields = table.Fields();
  std::vector<std::map<std::string, std::string>> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    auto& row = rows.emplace_back();
    for (std::size_t i = 0; i < fields.size(); ++i) row[fields[i].name] = table.Text(i);
  }
  open.Close();
  return rows;
}

struct SolucRow {
  std::string asig, tarea;
  int dia = 0;
  double hora = 0;
  std::string codgrupo, prof, aula;
};

// What the solution placed, to check the result file against.
struct Solution {
  std::vector<SolucRow> rows;
  int lessons = 0;  // rows every search resolves, as lessons
  int tasks = 0;    // the same, as tasks
};

// Places the loads as Velmora would: each load's subject by its short code in ASIGNOMT,
// its group by the GRUPOST row of the same shift, level, year and letter, one row per
// session, teachers, rooms and slots taken in turn. Tasks for every activity type follow,
// and rows that must come to nothing are spread among them.
Solution PlaceEveryLoad(const std::filesystem::path& exchange) {
  const auto asignomt = Rows(exchange, "ASIGNOMT");
  const auto grupost = Rows(exchange, "GRUPOST");
  const auto proft = Rows(exchange, "PROFT");
  const auto aulat = Rows(exchange, "AULAT");
  const auto diashorast = Rows(exchange, "DIASHORAST");
  const auto asigt = Rows(exchange, "ASIGT");

  std::map<std::string, std::string> codBySchoolCode;
  std::vector<std::string> taskCodes;
  for (const auto& row : asignomt) {
    codBySchoolCode.try_emplace(row.at("ABREV_GESTION"), row.at("COD"));
    if (row.at("ESTAREA") == "True") taskCodes.push_back(row.at("COD"));
  }
  std::map<std::tuple<std::string, std::string, std::string, std::string>, std::string> groups;
  for (const auto& row : grupost) {
    groups.try_emplace({row.at("TURNO"), row.at("NIVEL"), row.at("CURSO"), row.at("GRUPO")},
                       row.at("ABREV"));
  }
  std::vector<std::pair<int, double>> slots;
  for (const auto& row : diashorast) {
    slots.emplace_back(StrToInt(row.at("DIA")), StrToInt(row.at("HORA")));
  }
  EXPECT_GE(slots.size(), 20u);
  EXPECT_GE(proft.size(), 20u);
  EXPECT_GE(aulat.size(), 20u);
  EXPECT_GE(asigt.size(), 100u);
  EXPECT_GE(taskCodes.size(), 5u);

  Solution solution;
  std::size_t turn = 0;
  const auto place = [&](std::string asig, std::string tarea, std::string codgrupo) {
    const auto& [dia, hora] = slots[turn % slots.size()];
    solution.rows.push_back({std::move(asig), std::move(tarea), dia, hora, std::move(codgrupo),
                             proft[turn % proft.size()].at("ABREV"),
                             aulat[(turn * 7) % aulat.size()].at("ABREV")});
    ++turn;
  };
  const std::vector<SolucRow> junk = {
      {"", "", 0, 3, "", "", ""},          // not placed: day 0
      {"ZZZZ", "CCM", 1, 1, "", "", ""},   // unknown subject
      {"ZZZZ", "ZZZZ", 1, 1, "", "", ""},  // unknown activity type
      {"", "", 1, 0, "", "", ""},          // not placed: slot 0
      {"", "", 7, 99, "", "", ""},         // a slot the timetable lacks
      {"", "", 11, 1, "", "", ""},         // day 11 slot 1: key 111, if any
  };

  for (std::size_t i = 0; i < asigt.size(); ++i) {
    const auto& load = asigt[i];
    const auto cod = codBySchoolCode.find(load.at("CASIG"));
    const auto group =
        groups.find({load.at("TURNO"), load.at("NIVEL"), load.at("CURSO"), load.at("GRUPO")});
    // Velmora cannot place a load whose subject or group it does not know.
    if (cod == codBySchoolCode.end() || group == groups.end()) continue;
    const int sessions = static_cast<int>(std::ceil(StrToFloat(load.at("HORAS"))));
    for (int s = 0; s < sessions; ++s) {
      place(cod->second, load.at("CTAREA"), group->second);
      ++solution.lessons;
    }
    if (i % 40 == 0) {
      SolucRow row = junk[(i / 40) % junk.size()];
      if (row.asig.empty()) {
        row.asig = cod->second;
        row.tarea = "CCM";
      }
      if (row.codgrupo.empty()) row.codgrupo = group->second;
      solution.rows.push_back(row);
    }
  }
  // A lesson of a group Velmora does not know: left out.
  solution.rows.push_back({solution.rows.front().asig, "CCM", 1, 1, "9ZZ", "", ""});
  for (std::size_t t = 0; t < taskCodes.size(); ++t) {
    // Tasks with no group, with a group of the table and with one it lacks: all written.
    const std::string group = t % 3 == 0   ? std::string()
                              : t % 3 == 1 ? grupost.front().at("ABREV")
                                           : std::string("CLAUSTRO");
    place(taskCodes[t], taskCodes[t], group);
    ++solution.tasks;
  }
  for (const SolucRow& row : junk) solution.rows.push_back(row);
  return solution;
}

void WriteSoluc(const std::filesystem::path& exchange, const std::vector<SolucRow>& rows) {
  const TableSchema& schema = working_tables::Soluc();
  CreateTable(exchange, schema.name, schema.fields);
  Table soluc{"SOLUC"};
  OpenTable open(soluc, exchange);
  for (const SolucRow& row : rows) {
    soluc.Append();
    soluc.SetText("ASIG", row.asig);
    soluc.SetText("TAREA", row.tarea);
    soluc.SetInteger("DIA", row.dia);
    soluc.SetFloat("HORA", row.hora);
    soluc.SetText("CODGRUPO", row.codgrupo);
    soluc.SetText("PROF", row.prof);
    soluc.SetText("AULA", row.aula);
    soluc.Post();
  }
  open.Close();
}

std::string WithoutExportStamp(const std::string& xml) {
  return std::regex_replace(xml, std::regex("FechaExportacion=\"[^\"]*\""),
                            "FechaExportacion=\"(fecha)\"");
}

std::string AttributeOf(xmlNode* element, const char* name) {
  xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
  std::string text = value == nullptr ? "<missing>" : reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

// The school codes the working tables keep of one kind of element: attribute text of
// Codigo in program text, as far as the field holds it.
std::set<std::string> SchoolCodes(xmlDoc* school, const char* container, const char* element,
                                  std::size_t width) {
  std::set<std::string> codes;
  for (xmlNode* c = xmlDocGetRootElement(school)->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || xmlStrcmp(c->name, BAD_CAST container) != 0) continue;
    for (xmlNode* e = c->children; e != nullptr; e = e->next) {
      if (e->type != XML_ELEMENT_NODE || xmlStrcmp(e->name, BAD_CAST element) != 0) continue;
      codes.insert(TrimAttributeText(Utf8ToAnsi(AttributeOf(e, "Codigo"))).substr(0, width));
    }
  }
  return codes;
}

TEST(ReturnGolden, RealisticSchoolFileComesBackWithEveryPlacedLesson) {
  ScratchFolder exchange;
  ScratchFolder schools;
  const std::string exchangeArgument = "--exchange " + Quoted(exchange.path().string());

  const CommandResult intake =
      Transtarvos("intake " + exchangeArgument + " " + Quoted(kSchoolFile.string()));
  ASSERT_EQ(intake.status, 0) << intake.out;

  const Solution solution = PlaceEveryLoad(exchange.path());
  WriteSoluc(exchange.path(), solution.rows);
  const std::filesystem::path copy = schools.Write("realistic.xml", ReadFileBytes(kSchoolFile));

  const CommandResult run = Transtarvos("return " + exchangeArgument + " " + Quoted(copy));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Proceso finalizado"), std::string::npos) << run.out;
  const std::filesystem::path resultFile = schools / "ResultadoTarvosrealistic.xml";
  ASSERT_TRUE(std::filesystem::exists(resultFile));
  const std::string result = ReadFileBytes(resultFile);

  // Every lesson in the school file's codes: subject and room as the school file gives
  // them (a room without a code comes back empty), the group and teacher as the working
  // tables hold them.
  // From memory: the document service refuses every entity loader, the file's own included.
  const std::string schoolBytes = ReadFileBytes(kSchoolFile);
  xmlDoc* school = xmlReadMemory(schoolBytes.data(), static_cast<int>(schoolBytes.size()),
                                 "realistic.xml", nullptr, XML_PARSE_NONET);
  xmlDoc* written = xmlReadMemory(result.data(), static_cast<int>(result.size()), "result.xml",
                                  nullptr, XML_PARSE_NONET);
  ASSERT_NE(school, nullptr);
  ASSERT_NE(written, nullptr);
  const std::set<std::string> materias = SchoolCodes(school, "Materias", "Materia", 10);
  std::set<std::string> aulas = SchoolCodes(school, "Aulas", "Aula", 20);
  std::set<std::string> grupos;
  for (const auto& row : Rows(exchange.path(), "GRUPOST")) grupos.insert(row.at("ABREV"));
  std::set<std::string> profesores;
  for (const auto& row : Rows(exchange.path(), "PROFT")) profesores.insert(row.at("ABREV"));

  int lessons = 0;
  int tasks = 0;
  bool tasksStarted = false;
  xmlNode* centro = xmlDocGetRootElement(written);
  for (xmlNode* h = centro->children; h != nullptr; h = h->next) {
    if (h->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* a = h->children; a != nullptr; a = a->next) {
      if (a->type != XML_ELEMENT_NODE) continue;
      const bool lesson = xmlHasProp(a, BAD_CAST "codigoAula") != nullptr;
      const auto ansi = [&](const char* name) { return Utf8ToAnsi(AttributeOf(a, name)); };
      EXPECT_FALSE(ansi("HoraInicio").empty());
      EXPECT_TRUE(profesores.count(ansi("codigoProfesor"))) << ansi("codigoProfesor");
      if (lesson) {
        EXPECT_FALSE(tasksStarted) << "a lesson after a task";
        ++lessons;
        EXPECT_EQ(ansi("tipo"), "CCM");
        EXPECT_TRUE(materias.count(ansi("codigoMateria"))) << ansi("codigoMateria");
        EXPECT_TRUE(aulas.count(ansi("codigoAula"))) << ansi("codigoAula");
        EXPECT_TRUE(grupos.count(ansi("codigoGrupo"))) << ansi("codigoGrupo");
      } else {
        tasksStarted = true;
        ++tasks;
        EXPECT_EQ(ansi("codigoMateria"), "");
      }
    }
  }
  xmlFreeDoc(written);
  xmlFreeDoc(school);
  EXPECT_EQ(lessons, solution.lessons);
  EXPECT_EQ(tasks, solution.tasks);

  if (std::getenv("TTO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(kGoldenFile, std::ios::binary) << WithoutExportStamp(result);
    GTEST_SKIP() << "rewrote " << kGoldenFile;
  }
  ASSERT_TRUE(std::filesystem::exists(kGoldenFile)) << kGoldenFile;
  EXPECT_EQ(WithoutExportStamp(result), WithoutExportStamp(ReadFileBytes(kGoldenFile)));
}

}  // namespace
}  // namespace tto::testing
