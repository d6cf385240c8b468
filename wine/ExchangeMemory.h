#pragma once

#include <filesystem>
#include <optional>

#include "wine/UserFolders.h"

namespace tto {

// The exchange folder the person chose, kept from one start to the next for the window
// and the command line alike, beside the window's other settings:
// $XDG_CONFIG_HOME/transtarvosordalis/exchange.conf (~/.config when the variable is unset),
// key Folder of group ExchangeFolder. The folder is kept as its native path.

std::filesystem::path ExchangeMemoryFile(const UserFolders& folders);

// The remembered folder, whether it still exists or not; nothing when none was chosen or
// the file cannot be read.
std::optional<std::filesystem::path> RememberedExchange(const UserFolders& folders);

// Remembers the folder (replacing the file atomically). A configuration folder that cannot
// be written is a RunError that says so: the choice then holds only until the window closes.
void RememberExchange(const UserFolders& folders, const std::filesystem::path& folder);

}  // namespace tto
