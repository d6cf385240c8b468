#pragma once

#include <filesystem>

namespace tto::files {

// The absolute path of the running executable; empty when the system cannot tell.
std::filesystem::path RunningExecutable();

}  // namespace tto::files
