#pragma once

#include <filesystem>

namespace tto::testing {

// Points the program's state folder (XDG_STATE_HOME; on Windows LOCALAPPDATA) at a scratch folder
// of this test process, for the process and every program it starts, so that no test reads the
// records of the person running the tests or leaves its own behind. The first call makes the
// folder; it goes away when the process ends. Answers the folder.
const std::filesystem::path& IsolateProgramState();

}  // namespace tto::testing
