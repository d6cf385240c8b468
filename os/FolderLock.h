#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "os/Env.h"

namespace tto::files {

// An exclusive lock on a whole folder (os::Env::LockFolder), held until the object goes
// away, whatever ends the program. Two openers, in one process or in two, never hold it
// together.
class FolderLock {
 public:
  // Answers nullopt when another opener holds the folder. Throws FileError when the
  // folder cannot be opened or locked.
  static std::optional<FolderLock> TryTake(const std::filesystem::path& folder);

 private:
  explicit FolderLock(std::unique_ptr<os::Lock> lock) : lock_(std::move(lock)) {}
  std::unique_ptr<os::Lock> lock_;
};

}  // namespace tto::files
