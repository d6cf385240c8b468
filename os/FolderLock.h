#pragma once

#include <filesystem>
#include <optional>

#include "os/FileDescriptor.h"

namespace tto::files {

// An exclusive lock on a whole folder (flock on the folder itself, so no file is added to
// it), held until the object goes away, whatever ends the program. Two openers, in one
// process or in two, never hold it together.
class FolderLock {
 public:
  // Answers nullopt when another opener holds the folder. Throws FileError when the
  // folder cannot be opened or locked.
  static std::optional<FolderLock> TryTake(const std::filesystem::path& folder);

 private:
  explicit FolderLock(FileDescriptor fd) : fd_(std::move(fd)) {}
  FileDescriptor fd_;
};

}  // namespace tto::files
