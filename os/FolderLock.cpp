/*
 * Asks the current Env for a folder's lock and wraps it in a FolderLock only when granted.
 */
#include "os/FolderLock.h"

namespace tto::files {

std::optional<FolderLock> FolderLock::TryTake(const std::filesystem::path& folder) {
  std::unique_ptr<os::Lock> lock = os::Env::Current().LockFolder(folder);
  if (!lock) return std::nullopt;
  return FolderLock(std::move(lock));
}

}  // namespace tto::files
