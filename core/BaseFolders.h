#pragma once

#include <filesystem>
#include <string_view>

namespace tto {

// The person's folders as freedesktop desktops name them, read from the environment of the
// moment through the OS seam (so tests can give a home of their own).

// $HOME; empty when unset.
std::filesystem::path HomeFolder();

// A base folder: $variable when it holds an absolute path (the freedesktop rules ignore a
// relative one), else underHome inside the home folder; empty when there is neither.
// BaseFolder("XDG_STATE_HOME", ".local/state") is the person's state folder.
std::filesystem::path BaseFolder(const char* variable, std::string_view underHome);

}  // namespace tto
