#include "tests/intake/IntakeHarness.h"

#include <gtest/gtest.h>

#include "dbase/Table.h"
#include "intake/IntakeRun.h"
#include "os/AtomicFile.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TableRows.h"

namespace tto::testing {

namespace {

std::string Escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string XmlElement(std::string_view name, const XmlAttributes& attributes) {
  std::string out = "<" + std::string(name);
  for (const auto& [attribute, value] : attributes) {
    out += " " + attribute + "=\"" + Escaped(value) + "\"";
  }
  return out + "/>";
}

std::string XmlSection(std::string_view container, const std::vector<std::string>& children) {
  std::string out = "<" + std::string(container) + ">";
  for (const std::string& child : children) out += "\n  " + child;
  return out + "\n</" + std::string(container) + ">\n";
}

std::string SchoolFileXml(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Centro Codigo=\"28000001\" Nombre=\"IES Prueba\" CursoEscolar=\"2024-2025\" "
         "Version=\"1.0\">\n" +
         std::string(body) + "</Centro>\n";
}

IntakeHarness::IntakeHarness() {
  IsolateProgramState();
  state.exchange = ExchangeFolder(exchange.path());
}

std::filesystem::path IntakeHarness::OfferSchoolFile(std::string_view body,
                                                     std::string_view fileName) {
  std::filesystem::path path = files.Write(fileName, SchoolFileXml(body));
  shell.dialogAnswers.push_back(path);
  return path;
}

namespace {

// How many elements of the kind the body holds ("<Aula " never counts an Aulas list).
std::size_t Occurrences(std::string_view body, std::string_view start) {
  std::size_t count = 0;
  for (std::size_t at = body.find(start); at != std::string_view::npos;
       at = body.find(start, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

void IntakeHarness::RunWith(std::string_view body) {
  // A builder test may give its builder no element, or one (taken like none). The run
  // refuses a school file where every list is so, so such a body gains two elements of a
  // list it does not hold: rooms, or else teachers, or else activity types, which other
  // tables never refer to. The refusal itself is tested through Run.
  struct Filler {
    const char* start;  // of the list, which the body must not hold already
    const char* list;
    const char* element;
    XmlAttributes attributes;  // besides Codigo
  };
  const Filler fillers[] = {
      {"<Aulas", "Aulas", "Aula", {{"Denominacion", "Relleno"}}},
      {"<Profesores",
       "Profesores",
       "Profesor",
       {{"Nombre", "Ana"}, {"Apellido1", "Gil"}, {"Apellido2", "Sanz"}, {"CodigoDep", ""}}},
      {"<TiposActividad", "TiposActividad", "TipoActividad", {{"Denominacion", "Relleno"}}}};
  std::string school(body);
  bool converts = false;
  for (const char* element :
       {"<Materia ", "<TipoActividad ", "<Profesor ", "<Aula ", "<Grupo ", "<Sesion "}) {
    converts = converts || Occurrences(school, element) >= 2;
  }
  for (const Filler& filler : fillers) {
    if (converts || Occurrences(school, filler.start) > 0) continue;
    std::vector<std::string> elements;
    for (const char* code : {"ZZ1", "ZZ2"}) {
      XmlAttributes attributes{{"Codigo", code}};
      attributes.insert(attributes.end(), filler.attributes.begin(), filler.attributes.end());
      elements.push_back(XmlElement(filler.element, attributes));
    }
    school += XmlSection(filler.list, elements);
    converts = true;
  }
  OfferSchoolFile(school);
  Run();
}

void IntakeHarness::Run() {
  outcome = RunIntake(state, shell);
}

Columns IntakeHarness::Read(std::string_view table, const std::vector<std::string>& fields) const {
  return ReadColumns(exchange.path(), table, fields);
}

bool IntakeHarness::HasTable(std::string_view table) const {
  return !FindFileIgnoringCase(exchange.path(), std::string(table) + ".DBF").empty();
}

void IntakeHarness::ExpectTablesFree(std::initializer_list<std::string_view> tables) const {
  for (const auto& [name, bytes] : FolderSnapshot(exchange.path())) {
    EXPECT_FALSE(files::IsTemporaryName(name)) << name << " was left behind";
  }
  for (std::string_view name : tables) {
    if (!HasTable(name)) continue;  // a table that is not there is held by nobody
    Table table{std::string(name)};
    EXPECT_NO_THROW({
      table.Open(exchange.path());
      table.Close();
    }) << name
       << " is still held";
  }
}

std::string IntakeMessage(const std::filesystem::path& exchange,
                          const std::filesystem::path& school) {
  IntakeHarness harness;
  harness.state.exchange = ExchangeFolder(exchange);
  harness.shell.dialogAnswers.push_back(school);
  harness.Run();
  return harness.shell.messages.back();
}

}  // namespace tto::testing
