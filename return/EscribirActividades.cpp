#include <string>
#include <string_view>
#include <vector>

#include "core/Weekdays.h"
#include "return/ReturnRun.h"
#include "return/SolutionLookups.h"

namespace tto {

namespace {

// The result file names Velmora's day by its initial; a number that is no day has none.
std::string_view DayLetter(int dia) {
  const Weekday* day = WeekdayByNumber(dia);
  return day == nullptr ? std::string_view() : std::string_view(&day->letter, 1);
}

// What one solution row becomes. Built afresh for every row, so nothing of a row that was
// left out reaches the next one. The texts are the row's own or the lookups', which outlive
// the row.
struct Actividad {
  std::string_view tipo;
  std::string_view codigoProfesor;
  std::string_view codigoGrupo;
  std::string_view codigoMateria;
  std::string_view codigoAula;
  std::string_view dia;
  std::string_view horaInicio;
  std::string_view horaFin;
};

constexpr std::string_view kLessonAttributes[] = {"tipo",          "codigoProfesor", "codigoGrupo",
                                                  "codigoMateria", "codigoAula",     "dia",
                                                  "HoraInicio",    "HoraFin"};
// The result format names a task's room codigAula, without the "o"; readers of result
// files expect exactly that.
constexpr std::string_view kTaskAttributes[] = {"tipo",          "codigoProfesor", "codigoGrupo",
                                                "codigoMateria", "codigAula",      "dia",
                                                "HoraInicio",    "HoraFin"};

void AppendActividad(XmlStreamWriter& horario, const XmlElementShape& shape,
                     const Actividad& actividad) {
  const std::string_view values[] = {actividad.tipo,        actividad.codigoProfesor,
                                     actividad.codigoGrupo, actividad.codigoMateria,
                                     actividad.codigoAula,  actividad.dia,
                                     actividad.horaInicio,  actividad.horaFin};
  horario.AppendElement(shape, values);
}

// Notes a SOLUC row: its number, the code concerned, its group or subject, the detail.
void NoteRow(RunState& state, NoteKind kind, std::int64_t row, const std::string& code,
             const std::string& other, const std::string& detail = {}) {
  state.summary.Note(kind, [&] { return NoteExample{"SOLUC", 0, row, code, other, detail}; });
}

}  // namespace

std::int64_t EscribirActividades(RunState& state, ActivityPass pass, XmlStreamWriter& horario,
                                 SolutionLookups& lookups) {
  Table& soluc = state.wwTableSoluc;
  const bool lessons = pass == ActivityPass::Lessons;
  const XmlElementShape shape("actividad", lessons ? kLessonAttributes : kTaskAttributes);
  const bool byNumbers = SlotLookup::ByNumbers(soluc);

  // Fields are read in the order the row needs them, so a SOLUC lacking a field (or holding
  // a day or slot that is not a number) fails only once a row of the pass reaches it.
  std::int64_t written = 0;
  std::int64_t row = 0;
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    ++row;
    const std::string asig = soluc.Text("ASIG");
    const std::string tarea = soluc.Text("TAREA");
    // A task is a row whose subject is its own activity; letter case counts.
    if ((asig == tarea) == lessons) continue;

    // A day or slot blank or zero: Velmora did not place the row in the timetable.
    const int dia = soluc.Integer("DIA");
    const double hora = dia == 0 ? 0.0 : soluc.Float("HORA");
    if (dia == 0 || hora == 0.0) {
      NoteRow(state, NoteKind::SolucNotPlaced, row, asig, soluc.Text("CODGRUPO"),
              "DIA '" + soluc.Text("DIA") + "' HORA '" + soluc.Text("HORA") + "'");
      continue;
    }

    Actividad actividad;
    actividad.dia = DayLetter(dia);
    actividad.tipo = tarea;

    const std::string codGrupo = soluc.Text("CODGRUPO");
    if (lessons) {
      const std::vector<std::string>* grupo = lookups.grupos.Find(codGrupo);
      if (grupo == nullptr) {
        NoteRow(state, NoteKind::SolucNoGroup, row, codGrupo, asig);
        continue;
      }
      actividad.codigoGrupo = (*grupo)[0];
    } else {
      // A task need not belong to a group Velmora knows: its group goes back as written.
      actividad.codigoGrupo = codGrupo;
    }

    const std::vector<std::string>* materia = lookups.materias.Find(asig);
    if (materia == nullptr) {
      NoteRow(state, NoteKind::SolucNoSubject, row, asig, codGrupo);
      continue;
    }
    if (lessons) actividad.codigoMateria = (*materia)[0];

    const std::string prof = soluc.Text("PROF");
    if (const auto* profesor = lookups.profesores.Find(prof)) {
      actividad.codigoProfesor = (*profesor)[0];
    }
    const std::string aulaCode = soluc.Text("AULA");
    if (const auto* aula = lookups.aulas.Find(aulaCode)) {
      actividad.codigoAula = (*aula)[0];
    }

    const std::vector<std::string>* tramo =
        byNumbers ? lookups.slots.Find(soluc, soluc.Float("DIA"), hora) : lookups.slots.Find(soluc);
    if (tramo == nullptr) {
      NoteRow(state, NoteKind::SolucNoSlot, row, asig, codGrupo,
              "DIA " + soluc.Text("DIA") + " HORA " + soluc.Text("HORA"));
      continue;
    }
    actividad.horaInicio = (*tramo)[0];
    actividad.horaFin = (*tramo)[1];
    if (actividad.codigoProfesor.empty()) {
      NoteRow(state, NoteKind::LessonWithoutTeacher, row, asig, codGrupo, "PROF '" + prof + "'");
    }
    if (actividad.codigoAula.empty()) {
      NoteRow(state, NoteKind::LessonWithoutRoom, row, asig, codGrupo, "AULA '" + aulaCode + "'");
    }

    AppendActividad(horario, shape, actividad);
    ++written;
  }
  return written;
}

}  // namespace tto
