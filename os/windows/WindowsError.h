#pragma once

#include <filesystem>
#include <string>

#include "os/FileError.h"

namespace tto::os::windows {

// The kind of failure a Windows error number (GetLastError) stands for. The path the
// call was given tells apart what the number alone does not: a missing path from one
// that goes through a file (NotAFolder), no permission from a folder where a file was
// wanted (IsFolder).
ErrorKind KindOfSystemError(unsigned long error, const std::filesystem::path& path);

// The system's words for the error number, in UTF-8, in the user's language.
std::string SystemText(unsigned long error);

// The FileError for a failed call: its kind and the system's words.
files::FileError Error(unsigned long error, files::Operation operation,
                       const std::filesystem::path& path);
// The same for the error the calling thread's last failed call left (GetLastError).
files::FileError LastError(files::Operation operation, const std::filesystem::path& path);

}  // namespace tto::os::windows
