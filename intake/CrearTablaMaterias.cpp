#include "core/WorkingTables.h"
#include "intake/BuilderReads.h"
#include "intake/CatalogueEntry.h"
#include "intake/IntakeBuilders.h"

namespace tto {

// Rebuilds the catalogue ASIGNOMT with the subjects. The registries start empty with the
// table, so during a run they describe exactly the table being built.
void CrearTablaMaterias(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  Table& catalogue = state.wwTableNomAsg;
  state.CodigosUsados.clear();
  state.NombresUsados.clear();

  const XmlNodeList materias = state.DocXML->SelectNodes(reads::kMaterias.path);
  OpenTable open(catalogue, folder, working_tables::Asignomt().fields);
  AddCatalogueEntries(state, catalogue, materias, false);
  open.Close();
}

}  // namespace tto
