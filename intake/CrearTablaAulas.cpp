#include <cstddef>
#include <string>

#include "core/WorkingTables.h"
#include "intake/BuilderReads.h"
#include "intake/CodigosTabla.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/RunNotes.h"

namespace tto {

// Rebuilds the room table AULAT. ABREV is Velmora's short code (at most four characters
// unless a stem and number run long); ABREV_GESTION keeps the school file's code as read,
// which is what the return run writes back.
void CrearTablaAulas(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  Table& aulat = state.wwTableAulas;
  CodigosTabla registry;

  const XmlNodeList rooms = state.DocXML->SelectNodes(reads::kAulas.path);
  OpenTable open(aulat, folder, working_tables::Aulat().fields);
  if (TakesMainList(rooms)) {
    for (std::size_t i = 0; i < rooms.Count(); ++i) {
      const XmlNode room = rooms.Item(i);
      std::string name;
      std::string code;
      reads::ReadAttributes(room, reads::kAulas.attributes, name, code);

      // A room without a code is known by the start of its name.
      const std::string given = code.empty() ? name.substr(0, 4) : code;
      CodeFate fate;
      const std::string abrev = GiveOutCode(given, registry, LongCodeRule::StemWithNumber, &fate);
      NoteCodeFate(state, room, fate, given, name, abrev);
      NoteCut(state, room, code, 20, name);

      aulat.Append();
      aulat.SetText("ABREV", abrev);
      aulat.SetText("NOMBRE", name);
      aulat.SetText("ABREV_GESTION", code);
      aulat.Post();
    }
  }
  const std::int64_t rows = aulat.RecordCount();
  open.Close();
  state.summary.TableWritten(aulat.TableName(), rows);
}

}  // namespace tto
