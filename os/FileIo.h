#pragma once

// Reading whole files through the Env.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "os/Env.h"

namespace tto::files {

// The rest of the file from its position. Throws FileError (Read).
std::string ReadToEnd(os::File& file);

// A regular file opened for reading, and its size when opened.
struct FileForReading {
  std::unique_ptr<os::File> file;
  std::uint64_t size = 0;
};
// Opens a regular file for reading without ever waiting on a named pipe or a device given
// in its place. Throws FileError (Open): the system's failure, IsFolder for a folder and
// NotAFile for anything else that is not a regular file.
FileForReading OpenRegularFile(const std::filesystem::path& path);

// Up to length bytes of the file from offset (fewer at its end). Throws FileError when
// the file cannot be opened or read.
std::vector<std::uint8_t> ReadFileRange(const std::filesystem::path& path, std::uint64_t offset,
                                        std::size_t length);

// Copies the regular file source to a new file target (which must not exist), streamed, and
// puts the copy on the disk. Throws FileError; a copy that failed half way stays for the
// caller to remove.
void CopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tto::files
