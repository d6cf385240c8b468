#include "core/RunSummary.h"

namespace tto {

namespace {

struct KindText {
  std::string_view name;
  std::string_view title;  // program text
};

// Titles in Windows-1252: \xF3 o acute, \xE1 a acute, \xED i acute, \xE9 e acute.
constexpr std::array<KindText, kNoteKindCount> kKinds = {{
    {"catalogue-code-taken",
     "Materias o actividades sin fila en ASIGNOMT (c\xF3"
     "digo corto ya usado)"},
    {"code-renumbered",
     "C\xF3"
     "digos repetidos renumerados"},
    {"code-shortened",
     "C\xF3"
     "digos largos acortados"},
    {"code-cut",
     "C\xF3"
     "digos cortados al ancho de su campo"},
    {"department-missing", "Profesores con un departamento que no existe"},
    {"tutor-not-teacher", "Grupos cuyo tutor no es un profesor (sin tutor)"},
    {"load-rounded-up", "Cargas que ninguna duraci\xF3n de sesi\xF3n divide (redondeadas a horas)"},
    {"negative-hours", "Horas semanales negativas"},
    {"negative-length", "Sesiones que acaban antes de empezar (duraci\xF3n negativa)"},
    {"soluc-no-slot", "Filas de SOLUC sin tramo horario (omitidas)"},
    {"soluc-no-group", "Filas de SOLUC con un grupo desconocido (omitidas)"},
    {"soluc-no-subject", "Filas de SOLUC con una materia o actividad desconocida (omitidas)"},
    {"lesson-without-teacher",
     "Actividades sin c\xF3"
     "digo de profesor"},
    {"lesson-without-room",
     "Actividades sin c\xF3"
     "digo de aula"},
    {"missing-attribute", "Atributos que faltan"},
    {"bad-number", "N\xFA" "meros que no se pueden convertir"},
    {"bad-time", "Horas que no se pueden convertir"},
    {"unknown-day", "D\xED" "as desconocidos"},
}};

const KindText& TextOf(NoteKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

std::string ExampleText(const NoteExample& example) {
  std::string text;
  const auto add = [&text](std::string_view piece) {
    if (piece.empty()) return;
    if (!text.empty()) text += ' ';
    text += piece;
  };
  if (!example.element.empty()) add(example.element);
  if (example.line > 0) add("l\xEDnea " + std::to_string(example.line));
  if (example.row > 0) add("fila " + std::to_string(example.row));
  if (!text.empty()) text += ':';
  if (!example.code.empty()) add("'" + example.code + "'");
  if (!example.name.empty()) add("(" + example.name + ")");
  add(example.detail);
  return text;
}

}  // namespace

std::string_view NoteKindName(NoteKind kind) {
  return TextOf(kind).name;
}

std::string_view NoteKindTitle(NoteKind kind) {
  return TextOf(kind).title;
}

void RunSummary::Begin(std::string run) {
  *this = RunSummary();
  run_ = std::move(run);
}

void RunSummary::TableWritten(std::string name, std::int64_t rows) {
  tables_.emplace_back(std::move(name), rows);
}

void RunSummary::ResultWritten(std::string path, std::int64_t activities) {
  result_ = Result{std::move(path), activities};
}

std::vector<const NoteGroup*> RunSummary::Notes() const {
  std::vector<const NoteGroup*> occurred;
  for (const NoteGroup& group : notes_) {
    if (group.count > 0) occurred.push_back(&group);
  }
  return occurred;
}

bool RunSummary::HasNotes() const {
  for (const NoteGroup& group : notes_) {
    if (group.count > 0) return true;
  }
  return false;
}

std::string SummaryText(const RunSummary& summary) {
  std::string text;
  const auto line = [&text](std::string_view piece) {
    text += piece;
    text += "\r\n";
  };
  if (!summary.Exchange().empty()) line("Carpeta de intercambio: " + summary.Exchange());
  if (!summary.Tables().empty()) {
    std::string tables = "Tablas:";
    for (const auto& [name, rows] : summary.Tables()) {
      tables += ' ' + name + ' ' + std::to_string(rows) + ',';
    }
    tables.pop_back();
    line(tables);
  }
  if (const auto& result = summary.ResultFile()) {
    line("Resultado: " + result->path + " (" + std::to_string(result->activities) +
         " actividades)");
  }
  const std::vector<const NoteGroup*> notes = summary.Notes();
  if (notes.empty()) {
    line("Sin avisos");
    return text;
  }
  line("Avisos:");
  for (const NoteGroup* group : notes) {
    line("  " + std::string(NoteKindTitle(group->kind)) + ": " + std::to_string(group->count));
    for (const NoteExample& example : group->examples) line("    " + ExampleText(example));
    if (group->count > group->examples.size()) line("    ...");
  }
  return text;
}

}  // namespace tto
