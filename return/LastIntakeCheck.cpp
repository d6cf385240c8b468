/*
 * Compares the school file a return is writing for against the record the last export left for the
 * exchange folder. A differing school code stops the return with a RunError before any result file
 * is written. A renamed school, another school file path, or a SOLUC table older than that export
 * only add summary notes. A record that cannot be read is noted and ends the checks, and with no
 * record at all every check is skipped.
 */
#include "return/LastIntakeCheck.h"

#include <ctime>
#include <optional>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/IntakeRecord.h"
#include "core/StateFolder.h"
#include "os/Env.h"
#include "os/Files.h"
#include "winrules/RegionalSettings.h"

namespace tto {

namespace {

// "41702345 (IES Almenara del Valle)"
std::string SchoolText(const std::string& codigo, const std::string& nombre) {
  // With no name the code stands alone, "41702345" rather than "41702345 ()".
  return nombre.empty() ? codigo : codigo + " (" + nombre + ")";
}

// A moment as the regional short date and long time, as the result file stamps its own.
std::string MomentText(std::time_t moment) {
  const std::tm local = os::LocalTime(moment);
  const RegionalSettings& regional = CurrentRegionalSettings();
  return FormatDateTime(regional.shortDateFormat, local) + ' ' +
         FormatDateTime(regional.longTimeFormat, local);
}

void Note(RunState& state, NoteKind kind, const std::string& code, const std::string& name,
          const std::string& detail) {
  state.summary.Note(kind, [&] { return NoteExample{{}, 0, 0, code, name, detail}; });
}

}  // namespace

void CheckAgainstLastIntake(RunState& state, const std::filesystem::path& exchange,
                            const std::string& codigo, const std::string& nombre) {
  const IntakeRecordLookup found = ReadIntakeRecord(ResolvedExchange(exchange));
  if (!found.problem.empty()) {
    Note(state, NoteKind::IntakeRecordUnreadable, {}, {}, found.problem);
    return;
  }
  if (!found.record) return;
  const IntakeRecord& last = *found.record;
  const std::string schoolFile = PathToAnsi(state.FicheroXML);

  // A record without a code cannot contradict the current school; the comparison is exact, so
  // letter case counts.
  if (last.codigo && *last.codigo != codigo) {
    throw RunError(
        "El archivo del centro " + schoolFile + " es del centro " + SchoolText(codigo, nombre) +
        ", pero las tablas de la carpeta de intercambio son del centro " +
        SchoolText(*last.codigo, last.nombre) + ", exportado desde " + PathToAnsi(last.schoolFile) +
        ".\r\nElija el archivo del centro que se exportó a Velmora, o exporte antes "
        "este centro. No se ha escrito el archivo de resultado."_ansi);
  }
  if (last.nombre != nombre) {
    Note(state, NoteKind::SchoolRenamed, codigo, nombre, "antes '" + last.nombre + "'");
  }
  // Paths are compared after lexical normalisation only, so "a\.\b.xml" matches "a\b.xml", but
  // names differing only in letter case, or reaching one file through links, still differ.
  if (state.FicheroXML.lexically_normal() != last.schoolFile.lexically_normal()) {
    Note(state, NoteKind::OtherSchoolFile, {}, {},
         schoolFile + "; se exportó desde "_ansi + PathToAnsi(last.schoolFile));
  }
  // When SOLUC's modification time cannot be read the check is skipped; one earlier than the
  // export's commit moment is noted with both moments in regional format.
  const std::optional<std::time_t> written = files::ModificationTime(state.wwTableSoluc.Path());
  if (written && *written < last.committed) {
    Note(state, NoteKind::SolucBeforeIntake, {}, {},
         "SOLUC del " + MomentText(*written) + "; exportación del "_ansi +
             MomentText(last.committed));
  }
}

}  // namespace tto
