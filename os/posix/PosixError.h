#pragma once

#include <filesystem>

#include "os/FileError.h"

namespace tto::os::posix {

// The FileError for a failed call: errno's kind and the system's words for it.
files::FileError Error(int error, files::Operation operation, const std::filesystem::path& path);

}  // namespace tto::os::posix
