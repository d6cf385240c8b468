#include "os/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "os/Env.h"
#include "os/FileError.h"

namespace tto::files {

std::optional<FolderLock> FolderLock::TryTake(const std::filesystem::path& folder) {
  os::Env& env = os::Env::Current();
  FileDescriptor fd(env.Open(folder, O_RDONLY | O_DIRECTORY));
  if (!fd.IsOpen()) throw FileError(errno, Operation::Open, folder);
  if (env.LockWhole(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    throw FileError(errno, Operation::Lock, folder);
  }
  return FolderLock(std::move(fd));
}

}  // namespace tto::files
