#pragma once

// Which other program has a file open. Velmora under Wine opens its tables with Windows
// share modes, which only Wine's server sees: no lock that Linux knows of tells another
// program that a table is in use. What every system shows is the open file itself, so
// before a table is replaced every process's open files are looked at.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tto::files {

struct OpenElsewhere {
  std::filesystem::path path;  // one of the paths asked about
  std::string program;         // the process's name; empty when it cannot be told
};

// The first of paths that a process other than this one holds open, and which process;
// nothing when none is. A path that names no regular file is never held. Processes whose
// open files this user may not see are not counted.
std::optional<OpenElsewhere> FindOpenElsewhere(std::span<const std::filesystem::path> paths);

}  // namespace tto::files
