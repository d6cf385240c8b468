#include "intake/CatalogueEntry.h"

#include <optional>
#include <string>

#include "intake/BuilderReads.h"
#include "intake/CodigosTabla.h"
#include "intake/MainList.h"
#include "intake/RunNotes.h"

namespace tto {

namespace {

// The short code an element receives, or nothing when it receives no row. Registers the
// name whenever it is new, with or without a row, so that a later element of the same name
// falls back on its own prefix.
std::optional<std::string> ShortCode(RunState& state, const std::string& code,
                                     const std::string& name) {
  const std::string prefix = code.substr(0, 4);
  std::string candidate;
  if (state.NombresUsados.contains(name)) {
    candidate = prefix;
  } else {
    state.NombresUsados.insert(name);
    // A new name whose prefix is already a short code receives no row; its name stays
    // registered all the same.
    if (state.CodigosUsados.contains(prefix)) return std::nullopt;
    candidate = FirstTwoLastTwo(code);
  }
  if (state.CodigosUsados.contains(candidate)) return std::nullopt;
  state.CodigosUsados.insert(candidate);
  return candidate;
}

void AddCatalogueEntry(RunState& state, Table& catalogue, const XmlNode& element, bool esTarea) {
  std::string code;
  std::string name;
  reads::ReadAttributes(element, reads::kCodeAndName, code, name);
  const std::optional<std::string> shortCode = ShortCode(state, code, name);
  if (!shortCode) {
    state.summary.Note(NoteKind::CatalogueCodeTaken,
                       [&] { return ElementExample(element, code, name); });
    return;
  }
  if (*shortCode != code) {
    state.summary.Note(NoteKind::CodeShortened, [&] {
      return ElementExample(element, code, name, BecomesText(*shortCode));
    });
  }
  NoteCut(state, element, code, 10, name);

  // The registries hold whole values; the store cuts what does not fit its field.
  catalogue.Append();
  catalogue.SetText("COD", *shortCode);
  catalogue.SetText("CODLARGO", name.substr(0, 8));
  catalogue.SetText("NOMBRE", name);
  catalogue.SetBoolean("ESTAREA", esTarea);
  catalogue.SetText("ABREV_GESTION", code);
  catalogue.Post();
}

}  // namespace

void AddCatalogueEntries(RunState& state, Table& catalogue, const XmlNodeList& elements,
                         bool esTarea) {
  if (!TakesMainList(elements)) return;
  for (std::size_t i = 0; i < elements.Count(); ++i) {
    AddCatalogueEntry(state, catalogue, elements.Item(i), esTarea);
  }
}

}  // namespace tto
