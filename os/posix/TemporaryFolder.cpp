#include "os/TemporaryFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"
#include "os/OwnFolders.h"
#include "os/posix/FolderRemovedOnSignal.h"
#include "os/posix/PosixError.h"

namespace tto {

// The folder held open and flock-ed, and its removal on a signal, which lists the folder
// through that descriptor.
struct TemporaryFolder::Held {
  explicit Held(int fd) : fd(fd) {}
  ~Held() {
    removedOnSignal.reset();
    ::close(fd);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  int fd;
  std::unique_ptr<FolderRemovedOnSignal> removedOnSignal;
};

namespace {

namespace fs = std::filesystem;

bool IsRunning(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the folders that programs killed outright left: ours by name and owner, their
// program gone, and no lock on them (a program of another process namespace, whose id
// means nothing here, still holds its lock). Anything doubtful stays; a failure never stops
// the new folder.
void RemoveLeftovers(const fs::path& base) noexcept {
  try {
    for (const fs::path& entry : files::ListFolder(base)) {
      const std::optional<std::uint64_t> owner = own_folders::OwnerOf(entry);
      if (!owner || *owner == static_cast<std::uint64_t>(::getpid()) ||
          IsRunning(static_cast<pid_t>(*owner))) {
        continue;
      }
      struct stat info {};
      if (::lstat(entry.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
          info.st_uid != ::geteuid()) {
        continue;
      }
      const int fd = ::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        fs::remove_all(entry, ignored);
      }
      ::close(fd);
    }
  } catch (...) {
  }
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  const fs::path base = Base();
  RemoveLeftovers(base);
  path_ = own_folders::Make(base, static_cast<std::uint64_t>(::getpid()));
  const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const files::FileError error = os::posix::Error(errno, files::Operation::Lock, path_);
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    fs::remove(path_, ignored);
    own_folders::FailToMake(base, error);
  }
  held_ = std::make_unique<Held>(fd);
  held_->removedOnSignal = std::make_unique<FolderRemovedOnSignal>(path_, fd);
}

TemporaryFolder::~TemporaryFolder() {
  held_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tto
