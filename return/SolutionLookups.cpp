#include "return/SolutionLookups.h"

#include <bit>
#include <utility>

#include "base/AnsiText.h"
#include "base/RunError.h"

namespace tto {

FirstMatchIndex::FirstMatchIndex(Table& table, std::string keyField,
                                 std::vector<std::string> wantedFields)
    : table_(table), keyField_(std::move(keyField)), wantedFields_(std::move(wantedFields)) {}

const std::vector<std::string>* FirstMatchIndex::Find(std::string_view key) {
  if (!built_) Build();
  // Blanks at the end of a text field are fill, in the table and in the searched text alike.
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  if (found->second.error) std::rethrow_exception(found->second.error);
  return &found->second.values;
}

void FirstMatchIndex::Build() {
  entries_.clear();
  for (table_.First(); !table_.Eof(); table_.Next()) {
    auto [entry, isFirst] = entries_.try_emplace(table_.Text(keyField_));
    if (!isFirst) continue;
    try {
      entry->second.values.reserve(wantedFields_.size());
      for (const std::string& field : wantedFields_) {
        entry->second.values.push_back(table_.Text(field));
      }
    } catch (const RunError&) {
      entry->second.error = std::current_exception();
    }
  }
  built_ = true;
}

bool SlotLookup::ByNumbers(const Table& soluc) {
  // The types whose text is FloatToStr of the number read (dBase numeric, float, long,
  // autoincrement and double fields); found by the names exactly as Velmora writes them.
  int numeric = 0;
  for (const FieldInfo& field : soluc.Fields()) {
    const bool isNumber = field.type == 'N' || field.type == 'F' || field.type == 'I' ||
                          field.type == '+' || field.type == 'O';
    if ((field.name == "DIA" || field.name == "HORA") && isNumber) ++numeric;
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
