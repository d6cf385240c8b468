#include "return/SolutionLookups.h"

#include <bit>
#include <utility>

#include "base/AnsiText.h"
#include "dbase/DbfFormat.h"

namespace tto {

bool SlotLookup::ByNumbers(const Table& soluc) {
  // The types whose text is FloatToStr of the number read (dBase numeric, float, long,
  // autoincrement and double fields); found by the names exactly as Velmora writes them.
  int numeric = 0;
  for (const FieldInfo& field : soluc.Fields()) {
    if ((field.name == "DIA" || field.name == "HORA") && dbf::ReadsAsNumber(field.type)) {
      ++numeric;
    }
  }
  return numeric == 2;
}

const std::vector<std::string>* SlotLookup::Find(const Table& soluc) {
  // The slot key is the day's text followed by the slot's text, as DIASHORAST writes
  // DIHO; day 11 slot 1 and day 1 slot 11 therefore share the key 111.
  return tramos_.Find(TrimAttributeText(soluc.Text("DIA")) + TrimAttributeText(soluc.Text("HORA")));
}

const std::vector<std::string>* SlotLookup::Find(const Table& soluc, double dia, double hora) {
  const std::pair key{std::bit_cast<std::uint64_t>(dia), std::bit_cast<std::uint64_t>(hora)};
  if (const auto found = byNumbers_.find(key); found != byNumbers_.end()) return found->second;
  const std::vector<std::string>* slot = Find(soluc);
  byNumbers_.emplace(key, slot);
  return slot;
}

SolutionLookups::SolutionLookups(RunState& state)
    : grupos(state.wwTableGrupos, "ABREV", {"ABREV"}),
      materias(state.wwTableNomAsg, "COD", {"ABREV_GESTION"}),
      profesores(state.wwTableProfesor, "ABREV", {"ABREV"}),
      aulas(state.wwTableAulas, "ABREV", {"ABREV_GESTION"}),
      tramos(state.wwTableTramos, "DIHO", {"HORADESDE", "HORAHASTA"}) {}

}  // namespace tto
