#pragma once

// What each system's TemporaryFolder shares: a folder whose name carries the process that
// made it ("transtarvos-" + id + "-" + a tag of digits).

#include <cstdint>
#include <filesystem>
#include <optional>

#include "os/FileError.h"

namespace tto::own_folders {

// Makes a fresh folder under base for the process; a RunError (FailToMake) when none can be.
std::filesystem::path Make(const std::filesystem::path& base, std::uint64_t processId);
// The process a folder's name carries; nothing for a name not made as ours.
std::optional<std::uint64_t> OwnerOf(const std::filesystem::path& folder);
// The RunError for a folder under base that cannot be made or held.
[[noreturn]] void FailToMake(const std::filesystem::path& base, const files::FileError& error);

}  // namespace tto::own_folders
