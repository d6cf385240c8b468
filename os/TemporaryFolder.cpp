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
#include "os/FileNames.h"

namespace tto {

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
    os::Env& env = os::Env::Current();
    for (const fs::path& entry : files::ListFolder(base)) {
      const std::optional<pid_t> owner = OwnerOf(entry.filename().native());
      if (!owner || *owner == ::getpid() || IsRunning(*owner)) continue;
      struct stat info {};
      if (env.StatPath(entry, &info, false) != 0 || !S_ISDIR(info.st_mode) ||
          info.st_uid != ::geteuid()) {
        continue;
      }
      const FileDescriptor fd(env.Open(entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
      if (!fd.IsOpen() || env.LockWhole(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
      std::error_code ignored;
      fs::remove_all(entry, ignored);
    }
  } catch (...) {
  }
}

[[noreturn]] void Fail(const fs::path& base, int error) {
  throw RunError("No se puede crear una carpeta temporal en " + PathToAnsi(base) + ": " +
                 files::ReasonText(error));
}

}  // namespace

fs::path TemporaryFolder::Base() {
  const std::optional<std::string> variable = os::Env::Current().Variable("TMPDIR");
  return variable && !variable->empty() ? fs::path(*variable) : fs::path("/tmp");
}

TemporaryFolder::TemporaryFolder() {
  os::Env& env = os::Env::Current();
  const fs::path base = Base();
  RemoveLeftovers(base);
  const std::string stem = std::string(kPrefix) + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = base / (stem + files::NewTemporaryTag());
    if (env.MakeFolder(candidate, 0700) == 0) {
      path_ = candidate;
      break;
    }
    if (errno != EEXIST || attempt == 100) Fail(base, errno);
  }
  held_ = FileDescriptor(env.Open(path_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
  if (!held_.IsOpen() || env.LockWhole(held_.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    std::error_code ignored;
    fs::remove(path_, ignored);
    Fail(base, error);
  }
  removedOnSignal_ = std::make_unique<FolderRemovedOnSignal>(path_, held_.get());
}

TemporaryFolder::~TemporaryFolder() {
  removedOnSignal_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tto
