#include "return/ReturnRun.h"

#include <filesystem>
#include <optional>
#include <string>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/ExchangeFolder.h"
#include "core/Messages.h"
#include "core/RunGuard.h"
#include "core/RunHistory.h"
#include "core/RunSteps.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "dbase/TableSet.h"
#include "os/Env.h"
#include "os/Files.h"
#include "return/KeepPreviousResult.h"
#include "return/LastIntakeCheck.h"
#include "return/SolutionLookups.h"
#include "winrules/RegionalSettings.h"
#include "xml/XmlDocumentFrame.h"
#include "xml/XmlStreamWriter.h"

namespace tto {

namespace {

constexpr const char* kResultPrefix = "ResultadoTarvos";

// The school's identity, copied from the old root to the new one.
struct CentroHeader {
  std::string codigo;
  std::string nombre;
  std::string cursoEscolar;
  std::string version;
};

RunError NoCentroRoot(const XmlDocumentFrame& school, const std::filesystem::path& schoolFile) {
  const std::string file = PathToAnsi(schoolFile);
  if (!school.HasRoot()) {
    return RunError("El archivo XML " + file +
                    " está vacío o no es un documento XML válido: falta el elemento "_ansi
                    "raíz Centro"_ansi);
  }
  return RunError("El elemento raíz del archivo XML "_ansi + file + " es " + school.RootName() +
                  ", no Centro");
}

// The root must be Centro, named exactly so ("/Centro" selects nothing else).
CentroHeader ReadHeader(const XmlDocumentFrame& school, const std::filesystem::path& schoolFile) {
  if (!school.HasRoot() || school.RootName() != "Centro") throw NoCentroRoot(school, schoolFile);
  CentroHeader header;
  header.codigo = school.RootAttributeText("Codigo");
  header.nombre = school.RootAttributeText("Nombre");
  header.cursoEscolar = school.RootAttributeText("CursoEscolar");
  header.version = school.RootAttributeText("Version");
  return header;
}

// Every result file this run writes has a root whose only child is horario; a school file
// holds the school's subjects, teachers, groups and sessions, and never a horario. So the
// root's content tells an earlier result picked by mistake, whatever it was renamed to,
// and a school file is never refused for its name.
void RefuseResultFile(const XmlDocumentFrame& school, const std::filesystem::path& schoolFile) {
  if (school.RootChildrenName() != "horario") return;
  throw RunError("El archivo " + PathToAnsi(schoolFile) +
                 " es un archivo de resultado (su elemento Centro solo contiene horario), no "
                 "el archivo del centro de Ordalis.\r\nElija el archivo del centro desde el "
                 "que se exportó a Velmora. No se ha escrito el archivo de resultado."_ansi);
}

// Replacing a result that has activities with one that has none would lose a timetable
// without a word; SOLUC that gives no activity is far likelier a solution Velmora did not
// finish saving than an empty timetable. So an earlier result stays, and the person who
// does want an empty one removes it first. Without an earlier result, the empty one is
// written and the summary says SOLUC had rows.
void RefuseEmptyReplacement(const std::filesystem::path& resultFile, std::int64_t solucRows) {
  if (!files::ModificationTime(resultFile) && !files::IsSymbolicLink(resultFile)) return;
  throw RunError("SOLUC (" + std::to_string(solucRows) +
                 " filas) no da ninguna actividad y ya hay un resultado anterior, " +
                 PathToAnsi(resultFile) +
                 ", que no se sustituye por uno vacío.\r\nRevise el horario en Velmora y "
                 "guárdelo de nuevo; si quiere un resultado vacío, borre antes el anterior. No "
                 "se ha escrito el archivo de resultado."_ansi);
}

// The run's moment as the regional short date, a blank and the long time. Both halves come
// from one reading of the clock, so a run across midnight cannot pair one day's date with
// the next day's time.
std::string FechaExportacion() {
  const std::tm local = os::LocalNow();
  const RegionalSettings& regional = CurrentRegionalSettings();
  std::string stamp = FormatDateTime(regional.shortDateFormat, local);
  stamp += ' ';
  stamp += FormatDateTime(regional.longTimeFormat, local);
  return stamp;
}

// Where SOLUC was looked for and not found, as a line below the message (program text);
// empty when it is there.
std::string MissingSolutionLine(const ExchangeFolder& exchange) {
  const std::string name = working_tables::Soluc().name + ".DBF";
  if (exchange.HasFile(name)) return {};
  try {
    return "Falta la solución "_ansi + name + " en la carpeta de intercambio " +
           PathToAnsi(exchange.Resolve());
  } catch (const RunError& error) {
    return "Falta la solución "_ansi + name + ": " + error.what();
  }
}

// D:\Datos\centro.xml gives D:\Datos\ResultadoTarvoscentro.xml.
std::filesystem::path ResultFilePath(const std::filesystem::path& schoolFile) {
  std::filesystem::path name(kResultPrefix);
  name += schoolFile.filename();
  return schoolFile.parent_path() / name;
}

// The result file: the school file with its root replaced by a new Centro that keeps only
// the school's identity and carries horario, written as it is produced into a temporary
// file that only a completed run renames into place, so an error leaves an earlier result
// file intact and memory stays flat whatever the size of SOLUC.
void WriteResultFile(RunState& state) {
  const std::filesystem::path exchange = state.exchange.Resolve();
  std::optional<XmlStreamWriter> result;
  const files::FolderLock runLock = LockForRun(exchange);
  // An intake killed while putting its tables in place is completed first: the return
  // reads a whole set.
  FinishInterruptedCommit(exchange);
  std::int64_t activities = 0;
  state.summary.SetExchange(exchange);
  {
    // Velmora must find every table free again once the run is over, error or not.
    OpenTable soluc(state.wwTableSoluc, exchange);
    OpenTable grupos(state.wwTableGrupos, exchange);
    OpenTable profesores(state.wwTableProfesor, exchange);
    OpenTable aulas(state.wwTableAulas, exchange);
    OpenTable nomAsg(state.wwTableNomAsg, exchange);
    OpenTable tramos(state.wwTableTramos, exchange);
    OpenTable asig(state.wwTableAsig, exchange);  // nothing is read; held like the others

    // The return reads the school file's frame, never its tree; an earlier run's document
    // is let go rather than kept beside a result that never becomes one.
    state.DocXML.reset();
    const XmlDocumentFrame school = XmlDocumentFrame::Read(state.FicheroXML);
    const CentroHeader header = ReadHeader(school, state.FicheroXML);
    RefuseResultFile(school, state.FicheroXML);
    state.summary.SetSchool(
        {state.FicheroXML,
         header.codigo.empty() ? std::nullopt : std::optional<std::string>(header.codigo),
         header.nombre});
    CheckAgainstLastIntake(state, exchange, header.codigo, header.nombre);

    result.emplace(school, ResultFilePath(state.FicheroXML),
                   "No se puede guardar el archivo XML '%s'");
    const std::string fecha = FechaExportacion();
    const XmlAttribute centro[] = {{"Codigo", header.codigo},
                                   {"Nombre", header.nombre},
                                   {"CursoEscolar", header.cursoEscolar},
                                   {"FechaExportacion", fecha},
                                   {"Version", header.version}};
    result->StartElement("Centro", centro);
    result->StartElement("horario", {});

    SolutionLookups lookups(state);
    activities += EscribirActividades(state, ActivityPass::Lessons, *result, lookups);
    activities += EscribirActividades(state, ActivityPass::Tasks, *result, lookups);
    if (activities == 0) {
      const std::int64_t solucRows = state.wwTableSoluc.RecordCount();
      RefuseEmptyReplacement(ResultFilePath(state.FicheroXML), solucRows);
      if (solucRows > 0) {
        state.summary.Note(NoteKind::EmptyResult, [&] {
          return NoteExample{"SOLUC", 0, 0, {}, {}, std::to_string(solucRows) + " filas"};
        });
      }
    }

    soluc.Close();
    grupos.Close();
    profesores.Close();
    aulas.Close();
    nomAsg.Close();
    tramos.Close();
    asig.Close();
  }
  KeepPreviousResult(state, exchange, ResultFilePath(state.FicheroXML));
  result->Commit();
  state.summary.ResultWritten(ResultFilePath(state.FicheroXML), activities);
}

}  // namespace

RunOutcome RunReturn(RunState& state, Shell& shell) {
  state.summary.Begin(RunKind::Return);
  shell.ShowMessage(messages::kAbrirFicheroOrdalis, MessageKind::Information);
  AskForSchoolFile(state, shell);
  const std::string solucMissing = MissingSolutionLine(state.exchange);
  if (!SchoolFileExists(state.FicheroXML) || !solucMissing.empty()) {
    // The message says "XML or solution": the lines below say which, and where.
    std::string detail = MissingSchoolFileLine(state.FicheroXML);
    if (!detail.empty() && !solucMissing.empty()) detail += "\r\n";
    detail += solucMissing;
    RecordRun(state, RunOutcome::NoFile, {});
    return EndWithoutFile(state, shell, messages::kNoExisteArchivoXmlOSolucion, detail);
  }

  std::string error;
  const bool completed = RunReportingErrors(
      shell,
      [&] {
        WaitCursor waiting(shell);
        try {
          WriteResultFile(state);
        } catch (const TableDamaged& damaged) {
          // Velmora writes SOLUC: only it can write the solution whole again.
          if (damaged.table != working_tables::Soluc().name) throw;
          throw RunError(std::string(damaged.what()) +
                         "\r\nVuelva a guardar la solución en Velmora y repita la importación. No "
                         "se ha escrito el archivo de resultado."_ansi);
        }
      },
      &error);
  RecordRun(state, completed ? RunOutcome::Completed : RunOutcome::Error, error);
  return completed ? EndCompleted(state, shell) : RunOutcome::Error;
}

}  // namespace tto
