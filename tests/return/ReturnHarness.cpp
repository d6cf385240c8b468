/*
 * Builds the exchange-folder tables and school files a return run reads, runs RunReturn on the
 * harness's state and shell, and reads the result file back as plain views that tests compare. The
 * constructor isolates program state and points it at the scratch exchange folder, so it must run
 * before anything else. WriteWorkingTables and WriteSoluc fill the exchange folder, and the Offer
 * methods queue dialog answers on the shell. All of this must happen before Run, which stores the
 * run's outcome. Result parses the written XML with libxml2 into ElementView trees, and
 * ExpectNoTableHeld checks that the state's seven tables were released.
 */
#include "tests/return/ReturnHarness.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "os/FileNames.h"
#include "os/Files.h"
#include "return/ReturnRun.h"
#include "tests/support/ProgramState.h"

namespace tto::testing {

namespace {

FieldDef Text(std::string name, int width) {
  return {std::move(name), FieldKind::Text, width};
}

// Accepts only a whole-string integer. "12a", "" and values beyond int32 range throw
// std::invalid_argument, so a test that needs a non-number in DIA or HORA must use the Text
// layout.
std::int32_t ParseInt(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("not an integer: " + text);
  }
  return value;
}

// Same whole-string rule as ParseInt: "abc" or "1.5x" throws instead of storing a partial value.
double ParseDouble(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("not a number: " + text);
  }
  return value;
}

// libxml returns null for an absent name or value; it maps to an empty string here.
std::string ToString(const xmlChar* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Copies the element recursively, keeping only element children, so text and comments inside are
// dropped. The final argument 1 makes xmlNodeListGetString substitute entities, and its allocated
// copy must go back through xmlFree.
ElementView ViewOf(xmlNode* element) {
  ElementView view;
  view.name = ToString(element->name);
  for (xmlAttr* attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
    view.attributes.emplace_back(ToString(attribute->name), ToString(value));
    xmlFree(value);
  }
  for (xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) view.children.push_back(ViewOf(child));
  }
  return view;
}

// Gives "name=value" pairs in their given order, separated by one space and without quoting. For
// example, {{"dia","1"},{"HoraInicio","08:00"}} gives "dia=1 HoraInicio=08:00", and an empty list
// gives "".
std::string JoinAttributes(const std::vector<std::pair<std::string, std::string>>& attributes) {
  std::string line;
  for (const auto& [name, value] : attributes) {
    if (!line.empty()) line += ' ';
    line += name + "=" + value;
  }
  return line;
}

}  // namespace

// The trailing "?" covers a value outside the three enumerators, since the switch has no default.
const char* LayoutName(SolucLayout layout) {
  switch (layout) {
    case SolucLayout::Numeric:
      return "Numeric";
    case SolucLayout::Binary:
      return "Binary";
    case SolucLayout::Text:
      return "Text";
  }
  return "?";
}

// Starts from the real SOLUC fields. Text makes DIA and HORA five-character text fields so that
// strings like "X" can be stored, Binary appends a long-named field, and the field named by
// without is removed by exact name.
std::vector<FieldDef> SolucSchema(SolucLayout layout, std::string_view without) {
  std::vector<FieldDef> schema = working_tables::Soluc().fields;
  for (FieldDef& field : schema) {
    if (layout == SolucLayout::Text && (field.name == "DIA" || field.name == "HORA")) {
      field = {field.name, FieldKind::Text, 5};
    }
  }
  // A field name longer than ten characters needs level 7, where numbers are binary.
  if (layout == SolucLayout::Binary) schema.push_back(Text("ORDEN_SESION", 10));
  std::erase_if(schema, [&](const FieldDef& field) { return field.name == without; });
  return schema;
}

void WriteTable(const std::filesystem::path& folder, const TableSchema& schema,
                const std::vector<TableRow>& rows) {
  WriteTable(folder, schema.name, schema.fields, rows);
}

// Creates the table, then appends and posts one record per row. A row's field absent from this
// schema is skipped, so the same row maps serve variants such as SOLUC without PROF. A Boolean is
// true only for "T", and a non-numeric integer or float throws from ParseInt or ParseDouble.
void WriteTable(const std::filesystem::path& folder, std::string_view name,
                const std::vector<FieldDef>& schema, const std::vector<TableRow>& rows) {
  CreateTable(folder, name, schema);
  Table table{std::string(name)};
  OpenTable open(table, folder);
  for (const TableRow& row : rows) {
    table.Append();
    for (const auto& [field, text] : row) {
      const auto def = std::find_if(schema.begin(), schema.end(),
                                    [&](const FieldDef& f) { return f.name == field; });
      if (def == schema.end()) continue;  // a field this variant of the table lacks
      switch (def->kind) {
        case FieldKind::Text:
          table.SetText(field, text);
          break;
        case FieldKind::Boolean:
          table.SetBoolean(field, text == "T");
          break;
        case FieldKind::Integer:
          // An empty string leaves the number unset; rows with a blank day or slot are written
          // this way.
          if (!text.empty()) table.SetInteger(field, ParseInt(text));
          break;
        case FieldKind::Float:
          if (!text.empty()) table.SetFloat(field, ParseDouble(text));
          break;
      }
    }
    table.Post();
  }
  open.Close();
}

std::vector<std::string> ElementView::AttributeNames() const {
  std::vector<std::string> names;
  for (const auto& attribute : attributes) names.push_back(attribute.first);
  return names;
}

// On absence it returns a visible "<missing name>" marker rather than "", so a failed expectation
// tells a missing attribute from an empty one.
std::string ElementView::Attribute(std::string_view attributeName) const {
  for (const auto& [name, value] : attributes) {
    if (name == attributeName) return value;
  }
  return "<missing " + std::string(attributeName) + ">";
}

std::string ElementView::Line() const {
  return JoinAttributes(attributes);
}

// Walks exactly two levels: every child of the root, then each of its children. An actividad
// becomes its attribute line, and any other element becomes "<name>" so that strays show in the
// list.
std::vector<std::string> ResultView::Activities() const {
  std::vector<std::string> lines;
  for (const ElementView& horario : root.children) {
    for (const ElementView& actividad : horario.children) {
      lines.push_back(actividad.name == "actividad" ? actividad.Line()
                                                    : "<" + actividad.name + ">");
    }
  }
  return lines;
}

// An absent file gives nullopt; a failed exists check counts as absent, since its error code is
// ignored. A file that does not parse records a non-fatal test failure and also gives nullopt.
std::optional<ResultView> ReadResultFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  // From memory: the document service refuses every entity loader, the file's own included.
  const std::string bytes = ReadFileBytes(path);
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "result.xml", nullptr,
                              XML_PARSE_NONET);
  if (doc == nullptr) {
    ADD_FAILURE() << "the result file does not parse: " << path << "\n" << bytes;
    return std::nullopt;
  }
  ResultView view;
  // Records top-level comments, processing instructions and the root in document order. The XML
  // declaration is not a node, so it never appears.
  for (xmlNode* node = doc->children; node != nullptr; node = node->next) {
    if (node->type == XML_COMMENT_NODE) {
      view.topLevel.push_back("comment:" + ToString(node->content));
    } else if (node->type == XML_PI_NODE) {
      view.topLevel.push_back("pi:" + ToString(node->name));
    } else if (node->type == XML_ELEMENT_NODE) {
      view.topLevel.push_back("element:" + ToString(node->name));
    }
  }
  // A document without a root element leaves view.root default-constructed.
  if (xmlNode* root = xmlDocGetRootElement(doc)) view.root = ViewOf(root);
  xmlFreeDoc(doc);
  return view;
}

// Uses the attribute order a result actividad carries, so the string compares directly with an
// entry from Activities.
std::string LessonLine(std::string_view tipo, std::string_view profesor, std::string_view grupo,
                       std::string_view materia, std::string_view aula, std::string_view dia,
                       std::string_view inicio, std::string_view fin) {
  return JoinAttributes({{"tipo", std::string(tipo)},
                         {"codigoProfesor", std::string(profesor)},
                         {"codigoGrupo", std::string(grupo)},
                         {"codigoMateria", std::string(materia)},
                         {"codigoAula", std::string(aula)},
                         {"dia", std::string(dia)},
                         {"HoraInicio", std::string(inicio)},
                         {"HoraFin", std::string(fin)}});
}

// The materia code is always empty here, and the aula attribute uses the name written below.
std::string TaskLine(std::string_view tipo, std::string_view profesor, std::string_view grupo,
                     std::string_view aula, std::string_view dia, std::string_view inicio,
                     std::string_view fin) {
  return JoinAttributes({{"tipo", std::string(tipo)},
                         {"codigoProfesor", std::string(profesor)},
                         {"codigoGrupo", std::string(grupo)},
                         {"codigoMateria", ""},
                         {"codigAula", std::string(aula)},
                         {"dia", std::string(dia)},
                         {"HoraInicio", std::string(inicio)},
                         {"HoraFin", std::string(fin)}});
}

// The root carries Codigo, Nombre, CursoEscolar and Version. A comment and a processing
// instruction come before it, so result checks can see what happens to them.
std::string SchoolFileXml(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- Exportado por Ordalis -->\n"
         "<?ordalis version=\"3\"?>\n"
         "<Centro Codigo=\"28001234\" Nombre=\"IES Centro\" CursoEscolar=\"2024/2025\" "
         "Version=\"3.1\">\n" +
         std::string(body) + "</Centro>\n";
}

ReturnHarness::ReturnHarness() {
  IsolateProgramState();
  state.exchange = ExchangeFolder(exchange.path());
}

// ASIGNOMT, PROFT, AULAT, GRUPOST and DIASHORAST each hold a later row that repeats an earlier key
// (MA01, P1, AU1, 1A, DIHO 11). GUAR alone has ESTAREA "T", and the single ASIGT row is keyed by
// MATE01, which is MA01's ABREV_GESTION.
void ReturnHarness::WriteWorkingTables() const {
  const std::filesystem::path& folder = exchange.path();
  WriteTable(
      folder, working_tables::Asignomt(),
      {{{"COD", "MA01"}, {"NOMBRE", "Matem\xE1ticas"}, {"ABREV_GESTION", "MATE01"}},
       {{"COD", "LEUA"}, {"NOMBRE", "Lengua"}, {"ABREV_GESTION", "LENGUA"}},
       {{"COD", "MAT"}, {"NOMBRE", "Matem\xE1tica aplicada"}, {"ABREV_GESTION", "MATX"}},
       {{"COD", "GUAR"}, {"NOMBRE", "Guardia"}, {"ESTAREA", "T"}, {"ABREV_GESTION", "GUARDIA"}},
       {{"COD", "MA01"}, {"NOMBRE", "Duplicada"}, {"ABREV_GESTION", "SEGUNDA"}}});
  WriteTable(folder, working_tables::Proft(),
             {{{"ABREV", "P1"}, {"NOMBRE", "Ana, Ruiz Gil"}},
              {{"ABREV", "P2"}, {"NOMBRE", "Luis, Gil Sanz"}},
              {{"ABREV", "P1"}, {"NOMBRE", "Duplicado"}}});
  WriteTable(folder, working_tables::Aulat(),
             {{{"ABREV", "AU1"}, {"NOMBRE", "Aula 12"}, {"ABREV_GESTION", "AULA12"}},
              {{"ABREV", "A12"}, {"NOMBRE", "A12"}, {"ABREV_GESTION", "A12"}},
              {{"ABREV", "Labo"}, {"NOMBRE", "Laboratorio"}},
              {{"ABREV", "AU1"}, {"NOMBRE", "Duplicada"}, {"ABREV_GESTION", "AULA99"}}});
  WriteTable(folder, working_tables::Grupost(),
             {{{"ABREV", "1A"}, {"DESCRIP", "1A"}},
              {{"ABREV", "1EOA"}, {"DESCRIP", "1 ESO A"}},
              {{"ABREV", "2BAC"}, {"DESCRIP", "2 Bachillerato"}},
              {{"ABREV", "1A"}, {"DESCRIP", "Duplicado"}}});
  // TEXTOHOR joins the bounds, as in "08:00-08:55", and MINUTOS is 55 even for hour-long slots.
  // desde and hasta are copied, not moved, because each is used twice.
  const auto slot = [](std::string diho, std::string dia, std::string hora, std::string desde,
                       std::string hasta) -> TableRow {
    return {{"DIHO", std::move(diho)},
            {"DIA", std::move(dia)},
            {"HORA", std::move(hora)},
            {"HORADESDE", desde},
            {"HORAHASTA", hasta},
            {"MINUTOS", "55"},
            {"TEXTOHOR", desde + "-" + hasta}};
  };
  WriteTable(folder, working_tables::Diashorast(),
             {slot("11", "1", "1", "08:00", "08:55"), slot("12", "1", "2", "08:55", "09:50"),
              slot("111", "1", "11", "15:00", "15:55"), slot("21", "2", "1", "08:00", "08:55"),
              slot("22", "2", "2", "08:55", "09:50"), slot("61", "6", "1", "09:00", "10:00"),
              slot("71", "7", "1", "10:00", "11:00"), slot("11", "1", "1", "23:00", "23:59")});
  WriteTable(folder, working_tables::Asigt(),
             {{{"CASIG", "MATE01"},
               {"CGRUP", "1A"},
               {"HORAS", "4"},
               {"SESIONES", "1111"},
               {"CTAREA", "CCM"},
               {"ASIG_GESTION", "1A"}}});
}

// Deletes any earlier SOLUC files first, because each call recreates the table from scratch.
void ReturnHarness::WriteSoluc(const std::vector<SolucRow>& rows, SolucLayout layout,
                               std::string_view withoutField) const {
  DeleteTableFiles(exchange.path(), "SOLUC");
  std::vector<TableRow> tableRows;
  for (const SolucRow& row : rows) {
    tableRows.push_back({{"ASIG", row.asig},
                         {"TAREA", row.tarea},
                         {"DIA", row.dia},
                         {"HORA", row.hora},
                         {"CODGRUPO", row.codgrupo},
                         {"PROF", row.prof},
                         {"AULA", row.aula}});
  }
  WriteTable(exchange.path(), "SOLUC", SolucSchema(layout, withoutField), tableRows);
}

// Writes the school file into the schools folder, then queues its path as the next answer the
// run's file dialog receives.
std::filesystem::path ReturnHarness::OfferSchoolFile(std::string_view xml,
                                                     std::string_view fileName) {
  const std::filesystem::path file = schools.Write(fileName, xml);
  shell.dialogAnswers.push_back(file);
  return file;
}

void ReturnHarness::OfferCancel() {
  shell.dialogAnswers.push_back(std::nullopt);
}

// Queues state.FicheroXML, so it only makes sense after a run that recorded a school file.
void ReturnHarness::OfferSame() {
  shell.dialogAnswers.push_back(state.FicheroXML);
}

void ReturnHarness::Run() {
  outcome = RunReturn(state, shell);
}

// For example, "centro.xml" gives schools/ResultadoTarvoscentro.xml.
std::filesystem::path ReturnHarness::ResultPath(std::string_view schoolFileName) const {
  return schools / ("ResultadoTarvos" + std::string(schoolFileName));
}

std::optional<ResultView> ReturnHarness::Result(std::string_view schoolFileName) const {
  return ReadResultFile(ResultPath(schoolFileName));
}

// Checks each of the state's seven tables in two ways: its component must be closed, and if the
// DBF exists (found ignoring case), a fresh Table must open and close it without throwing. A
// deleted table file, such as ASIGT, is skipped.
void ReturnHarness::ExpectNoTableHeld() const {
  for (const Table* component :
       {&state.wwTableSoluc, &state.wwTableGrupos, &state.wwTableProfesor, &state.wwTableAulas,
        &state.wwTableNomAsg, &state.wwTableTramos, &state.wwTableAsig}) {
    EXPECT_FALSE(component->IsOpen()) << component->TableName() << " left open";
    if (FindFileIgnoringCase(exchange.path(), component->TableName() + ".DBF").empty()) continue;
    Table other{component->TableName()};
    EXPECT_NO_THROW({
      other.Open(exchange.path());
      other.Close();
    }) << component->TableName()
       << " is still held";
  }
}

// Sorted so comparisons do not depend on directory order; a temporary left beside the result
// appears as an extra name.
std::vector<std::string> ReturnHarness::SchoolFolderFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(schools.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tto::testing
