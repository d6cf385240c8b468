#pragma once

#include <filesystem>

namespace tto {

// What the program remembers about each exchange folder between runs (the last intake,
// and later the generations an undo brings back) is kept outside the folder, which is
// Velmora's: in the program's state folder, one folder per exchange folder:
//   <state>/<key>/...   key: 16 hex digits of a hash of the exchange folder's resolved path
// The exchange folder's own path is kept in what is written there, so a record of another
// folder that happens to share the key is told apart.

// $XDG_STATE_HOME/transtarvosordalis (~/.local/state/transtarvosordalis when the variable is
// unset); on Windows %LOCALAPPDATA%\TransTarvosOrdalis. Empty when the environment names
// no such folder. The one place that chooses it.
std::filesystem::path ProgramStateFolder();

// Why there is no state folder, for people (program text).
const char* NoStateFolderText();

// The exchange folder as the state knows it: absolute, with links and dots resolved, so
// that ~/.wine/dosdevices/c:/ZTEMP and ~/.wine/drive_c/ZTEMP are one folder. A folder that
// cannot be resolved is made absolute as written.
std::filesystem::path ResolvedExchange(const std::filesystem::path& exchange);

// <state>/<key> for the resolved exchange folder; empty when there is no state folder.
std::filesystem::path ExchangeStateFolder(const std::filesystem::path& resolvedExchange);

}  // namespace tto
