#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tto {

// Puts a kept copy of a table back through the TableSet in scope for folder: the copy's
// files are written beside the table under temporary names, synced, and wait in the set
// with every spelling of the old table locked, so that the set's Commit puts them in place
// with the rest or not at all. index is empty for a table kept without its .MDX. Throws a
// RunError naming the table when the old table is in use or read-only, or a copy cannot be
// read or written; nothing is in place until the commit. A TableSet must be in scope.
// Answers the StableHash (base/StableHash.h) of the bytes copied, taken as they were read,
// so the caller can tell a damaged copy before the commit without reading it again.
struct RestoredHashes {
  std::uint64_t data = 0;
  std::uint64_t index = 0;  // 0 without an index
};
RestoredHashes WaitRestoredTable(const std::filesystem::path& folder, std::string_view table,
                                 const std::filesystem::path& data,
                                 const std::filesystem::path& index);

}  // namespace tto
