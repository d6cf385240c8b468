/*
 * Reads the /proc/self/exe link for the executable's path; a failed read yields an empty path.
 */
#include "os/RunningProgram.h"

#include <system_error>

namespace tto::files {

std::filesystem::path RunningExecutable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace tto::files
