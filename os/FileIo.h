#pragma once

// Reading and writing whole spans of a descriptor through the Env, the one place that
// retries a call interrupted by a signal and carries on after a short transfer.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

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

}  // namespace tto::files
