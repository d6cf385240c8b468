#include "intake/RecordIntake.h"

#include <exception>
#include <string>

#include "core/IntakeRecord.h"
#include "core/StateFolder.h"
#include "os/Env.h"
#include "xml/XmlDocument.h"

namespace tto {

void RecordIntake(RunState& state, const std::filesystem::path& exchange) noexcept {
  const auto note = [&state](std::string why) {
    // A state folder that failed to keep the tables is said once.
    if (state.summary.Has(NoteKind::TablesNotKept)) return;
    try {
      state.summary.Note(NoteKind::IntakeNotRecorded,
                         [&] { return NoteExample{{}, 0, 0, {}, {}, std::move(why)}; });
    } catch (...) {
      // Out of memory for a note: the tables are in place all the same.
    }
  };
  try {
    IntakeRecord record;
    record.exchange = ResolvedExchange(exchange);
    record.schoolFile = state.FicheroXML;
    const XmlNode root = state.DocXML->DocumentElement();
    if (root.HasAttribute("Codigo")) record.codigo = root.AttributeText("Codigo");
    if (root.HasAttribute("Nombre")) record.nombre = root.AttributeText("Nombre");
    record.committed = os::Env::Current().Now();
    WriteIntakeRecord(record);
  } catch (const std::exception& error) {
    note(error.what());
  } catch (...) {
    note({});
  }
}

}  // namespace tto
