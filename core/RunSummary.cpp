/*
 * Turns a RunSummary into words: the report name and title of each note kind, the command word of
 * each run, and the text for people that SummaryText builds from the folder, tables, result, kept
 * or restored copy and notes. RunSummary's own methods collect what a run does, and Begin clears
 * all of it, so one summary serves run after run. Notes sit in an array indexed by NoteKind, which
 * fixes both the order they are listed in and where each kind's texts stand in kKinds.
 */
#include "core/RunSummary.h"

#include <algorithm>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"

namespace tto {

namespace {

struct KindText {
  std::string_view name;
  std::string_view title;  // program text
};

// Entries must follow NoteKind's order, one per kind, because TextOf picks them by the enum's
// value: kKinds[1] is the text of CodeRenumbered.
constexpr std::array<KindText, kNoteKindCount> kKinds = {{
    {"catalogue-code-taken",
     "Materias o actividades sin fila en ASIGNOMT (código corto ya usado)"_ansi},
    {"code-renumbered", "Códigos repetidos renumerados"_ansi},
    {"code-shortened", "Códigos largos acortados"_ansi},
    {"code-cut", "Códigos cortados al ancho de su campo"_ansi},
    {"department-missing", "Profesores con un departamento que no existe"},
    {"tutor-not-teacher", "Grupos cuyo tutor no es un profesor (sin tutor)"},
    {"load-rounded-up", "Cargas que ninguna duración de sesión divide (redondeadas a horas)"_ansi},
    {"negative-hours", "Horas semanales negativas"},
    {"negative-length", "Sesiones que acaban antes de empezar (duración negativa)"_ansi},
    {"intake-not-recorded",
     "Exportación sin registrar: la importación no podrá comprobar el centro"_ansi},
    {"tables-not-kept", "Tablas anteriores sin guardar: este proceso no se podrá deshacer"_ansi},
    {"intake-record-unreadable",
     "Registro de la última exportación ilegible: no se ha comprobado el centro"_ansi},
    {"other-school-file", "Archivo del centro distinto del de la última exportación"_ansi},
    {"school-renamed", "Centro con otro nombre que en la última exportación"_ansi},
    {"soluc-before-intake", "La solución de Velmora es anterior a la última exportación"_ansi},
    {"soluc-not-placed", "Filas de SOLUC sin colocar: DIA u HORA vacío o cero (omitidas)"_ansi},
    {"soluc-no-slot", "Filas de SOLUC sin tramo horario (omitidas)"},
    {"soluc-no-group", "Filas de SOLUC con un grupo desconocido (omitidas)"},
    {"soluc-no-subject", "Filas de SOLUC con una materia o actividad desconocida (omitidas)"},
    {"lesson-without-teacher", "Actividades sin código de profesor"_ansi},
    {"lesson-without-room", "Actividades sin código de aula"_ansi},
    {"empty-result", "Resultado sin ninguna actividad aunque SOLUC tiene filas"_ansi},
    {"result-not-kept", "Resultado anterior sin guardar"},
    {"history-not-written", "Proceso sin anotar en el historial"},
    {"missing-attribute", "Atributos que faltan"},
    {"bad-number", "Números que no se pueden convertir"_ansi},
    {"bad-time", "Horas que no se pueden convertir"},
    {"unknown-day", "Días desconocidos"_ansi},
}};

const KindText& TextOf(NoteKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

std::string ExampleText(const NoteExample& example) {
  std::string text;
  const auto add = [&text](std::string_view piece) {
    // An empty piece adds nothing, not even a space.
    if (piece.empty()) return;
    if (!text.empty()) text += ' ';
    text += piece;
  };
  if (!example.element.empty()) add(example.element);
  // Zero means unknown, since lines and rows count from 1.
  if (example.line > 0) add("línea "_ansi + std::to_string(example.line));
  if (example.row > 0) add("fila " + std::to_string(example.row));
  if (!text.empty()) text += ':';
  if (!example.code.empty()) add("'" + example.code + "'");
  if (!example.name.empty()) add("(" + example.name + ")");
  add(example.detail);
  return text;
}

}  // namespace

std::string_view RunKindWord(RunKind run) {
  switch (run) {
    case RunKind::Intake:
      return "intake";
    case RunKind::Return:
      return "return";
    case RunKind::Undo:
      return "undo";
    // Check, and any value outside the enum, gives "check".
    case RunKind::Check:
      break;
  }
  return "check";
}

std::string_view NoteKindName(NoteKind kind) {
  return TextOf(kind).name;
}

std::string_view NoteKindTitle(NoteKind kind) {
  return TextOf(kind).title;
}

void RunSummary::Begin(RunKind run) {
  *this = RunSummary();
  run_ = run;
}

void RunSummary::TableWritten(std::string name, std::int64_t rows) {
  // Tables are listed in the order they were written; a table written twice appears twice.
  tables_.emplace_back(std::move(name), rows);
}

void RunSummary::ResultWritten(std::filesystem::path file, std::int64_t activities) {
  // A later result replaces an earlier one.
  result_ = Result{std::move(file), activities};
}

std::vector<const NoteGroup*> RunSummary::Notes() const {
  // Only kinds with a count, in NoteKind's order; the pointers point into this summary and stay
  // valid while it lives.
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

bool SummaryLeavesOutExamples(const RunSummary& summary) {
  for (const NoteGroup* group : summary.Notes()) {
    // More than kExamplesShown: a kind with 4 notes shows 3 examples and leaves one out.
    if (group->count > kExamplesShown) return true;
  }
  return false;
}

std::string SummaryText(const RunSummary& summary, SummaryDetail detail,
                        std::string_view howToSeeAll) {
  std::string text;
  const auto line = [&text](std::string_view piece) {
    text += piece;
    text += "\r\n";
  };
  if (!summary.Exchange().empty())
    line("Carpeta de intercambio: " + PathToAnsi(summary.Exchange()));
  if (!summary.Tables().empty()) {
    std::string tables = "Tablas:";
    for (const auto& [name, rows] : summary.Tables()) {
      tables += ' ' + name + ' ' + std::to_string(rows) + ',';
    }
    // Removes the comma after the last table, giving "Tablas: ASIGNOMT 40, AULAT 12".
    tables.pop_back();
    line(tables);
  }
  if (const auto& result = summary.ResultFile()) {
    line("Resultado: " + PathToAnsi(result->path) + " (" + std::to_string(result->activities) +
         " actividades)");
  }
  if (const auto& restored = summary.RestoredGeneration()) {
    line("Tablas repuestas de la copia " + std::to_string(*restored));
  }
  if (const auto& kept = summary.KeptGeneration()) {
    line("Tablas anteriores guardadas en la copia " + std::to_string(*kept) +
         ". Para volver a ellas:"_ansi);
    line("  «Deshacer la última exportación…» (botón derecho) o «transtarvos undo»"_ansi);
  }
  const std::vector<const NoteGroup*> notes = summary.Notes();
  // With no notes the text ends here, whatever the detail.
  if (notes.empty()) {
    line("Sin avisos");
    return text;
  }
  line("Avisos:");
  for (const NoteGroup* group : notes) {
    line("  " + std::string(NoteKindTitle(group->kind)) + ": " + std::to_string(group->count));
    // Glance stops at each kind's title and count.
    if (detail == SummaryDetail::Glance) continue;
    const std::size_t shown = detail == SummaryDetail::AllExamples
                                  ? group->examples.size()
                                  : std::min(group->examples.size(), kExamplesShown);
    for (std::size_t i = 0; i < shown; ++i) line("    " + ExampleText(group->examples[i]));
    // There are more notes than examples shown. Either kept examples were left out, and
    // howToSeeAll says how to see them, or every kept example was shown and the rest were never
    // kept. With count 10005 and AllExamples, 10000 are shown, followed by "... y 5 más (se
    // guardan los 10000 primeros de cada clase)". With count 5 and Examples, 3 are shown, followed
    // by "... y 2 más" and howToSeeAll.
    if (shown < group->count) {
      std::string more = "    ... y "_ansi + std::to_string(group->count - shown) + " más"_ansi;
      if (shown < group->examples.size()) {
        if (!howToSeeAll.empty()) more += " " + std::string(howToSeeAll);
      } else {
        more += " (se guardan los " + std::to_string(RunSummary::kExamplesKept) +
                " primeros de cada clase)";
      }
      line(more);
    }
  }
  return text;
}

}  // namespace tto
