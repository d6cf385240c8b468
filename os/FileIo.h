#pragma once

// Reading and writing whole spans of a descriptor through the Env, the one place that
// retries a call interrupted by a signal and carries on after a short transfer.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "os/FileDescriptor.h"

namespace tto::files {

// Reads until out is full or the file ends; answers how many bytes were read. offset -1
// reads from the file position. Throws FileError (Read) naming path.
std::size_t ReadFully(int fd, std::span<std::uint8_t> out, std::int64_t offset,
                      const std::filesystem::path& path);
// Writes every byte. offset -1 writes at the file position. Throws FileError (Write).
void WriteFully(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset,
                const std::filesystem::path& path);
// The rest of the file from its position. Throws FileError (Read).
std::string ReadToEnd(int fd, const std::filesystem::path& path);

// A regular file opened for reading, and its size when opened.
struct FileForReading {
  FileDescriptor fd;
  std::uint64_t size = 0;
};
// Opens a regular file for reading without ever waiting on a named pipe or a device given
// in its place. Throws FileError (Open) with the system's error, EISDIR for a folder and
// EINVAL for anything else that is not a regular file.
FileForReading OpenRegularFile(const std::filesystem::path& path);

}  // namespace tto::files
