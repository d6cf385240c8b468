#include "os/TemporaryFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"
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

// "transtarvos-" + process id + "-" + a tag of digits.
constexpr std::string_view kPrefix = "transtarvos-";

// The process id a folder's name carries; nothing for a name not made as ours.
std::optional<pid_t> OwnerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') {
    return std::nullopt;
  }
  return pid;
}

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
      const std::optional<pid_t> owner = OwnerOf(entry.filename().native());
      if (!owner || *owner == ::getpid() || IsRunning(*owner)) continue;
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

[[noreturn]] void Fail(const fs::path& base, const files::FileError& error) {
  throw RunError("No se puede crear una carpeta temporal en " + PathToAnsi(base) + ": " +
                 files::ReasonText(error));
}

}  // namespace

fs::path TemporaryFolder::Base() {
  return os::Env::Current().TemporaryFolder();
}

TemporaryFolder::TemporaryFolder() {
  os::Env& env = os::Env::Current();
  const fs::path base = Base();
  RemoveLeftovers(base);
  const std::string stem = std::string(kPrefix) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; path_.empty(); ++attempt) {
    const fs::path candidate = base / (stem + files::NewTemporaryTag());
    try {
      env.MakeFolder(candidate);
      path_ = candidate;
    } catch (const files::FileError& error) {
      if (error.kind() != os::ErrorKind::Exists || attempt == 100) Fail(base, error);
    }
  }
  const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const files::FileError error = os::posix::Error(errno, files::Operation::Lock, path_);
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    fs::remove(path_, ignored);
    Fail(base, error);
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
