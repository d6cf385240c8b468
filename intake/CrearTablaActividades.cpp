#include "intake/BuilderReads.h"
#include "intake/CatalogueEntry.h"
#include "intake/IntakeBuilders.h"

namespace tto {

// Appends the activity types to the catalogue the subject builder has just rebuilt. The
// registries are kept as that builder left them: a subject's code or name counts as taken.
void CrearTablaActividades(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  const XmlNodeList tipos = state.DocXML->SelectNodes(reads::kTiposActividad.path);
  Table& catalogue = state.wwTableNomAsg;
  // A copy: activity types that fail leave the catalogue as the subjects built it.
  OpenTable open(catalogue, folder, OpenTable::Copy{});
  AddCatalogueEntries(state, catalogue, tipos, true);
  const std::int64_t rows = catalogue.RecordCount();
  open.Close();
  state.summary.TableWritten(catalogue.TableName(), rows);
}

}  // namespace tto
