#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tto {

// The Wine prefixes a Lutris game file names. Lutris keeps one YAML file per game; the
// prefix of a Wine game stands under `game:` (or `wine:`) as `prefix: FOLDER`. A few lines
// of that file are all we need, so they are read line by line rather than with a YAML
// library: a top-level key opens a section, and a `prefix:` at the section's first level
// of indentation names the folder (plain, 'single' or "double" quoted; a trailing
// # comment and YAML's null (~, null, empty) are understood). Anything else is ignored, and
// a file that is not YAML at all simply names no prefix. Folders are as written; a leading
// ~/ is for the caller to expand.
std::vector<std::string> LutrisPrefixes(std::string_view yaml);

}  // namespace tto
