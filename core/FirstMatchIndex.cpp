/*
 * Maps each key field's text to the wanted fields of the first row that holds it. The map is built
 * on the first Find, by scanning the whole table.
 */
#include "core/FirstMatchIndex.h"

#include <utility>

#include "base/RunError.h"
#include "base/Trim.h"

namespace tto {

FirstMatchIndex::FirstMatchIndex(Table& table, std::string keyField,
                                 std::vector<std::string> wantedFields)
    : table_(table), keyField_(std::move(keyField)), wantedFields_(std::move(wantedFields)) {}

const std::vector<std::string>* FirstMatchIndex::Find(std::string_view key) {
  if (!built_) Build();
  // Blanks at the end of a text field are fill, in the table and in the searched text alike.
  key = Trimmed(key, IsSpace, TrimEnds::Trailing);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  if (found->second.error) std::rethrow_exception(found->second.error);
  return &found->second.values;
}

void FirstMatchIndex::Build() {
  // Clears the map so that a build always starts from nothing.
  entries_.clear();
  for (table_.First(); !table_.Eof(); table_.Next()) {
    // try_emplace keeps only the first row for each key; later duplicates are skipped.
    auto [entry, isFirst] = entries_.try_emplace(table_.Text(keyField_));
    if (!isFirst) continue;
    try {
      entry->second.values.reserve(wantedFields_.size());
      for (const std::string& field : wantedFields_) {
        entry->second.values.push_back(table_.Text(field));
      }
    } catch (const RunError&) {
      // The failure is stored and rethrown only when this key is looked up, so lookups of other
      // keys still work.
      entry->second.error = std::current_exception();
    }
  }
  built_ = true;
}

}  // namespace tto
