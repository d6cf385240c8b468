#include "os/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileDescriptor.h"
#include "os/FileError.h"
#include "os/FileIo.h"

namespace tto {

namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

constexpr int kStandardStreams[] = {STDOUT_FILENO, STDERR_FILENO};

[[noreturn]] void Fail(std::string_view failureText, const fs::path& target,
                       const std::string& reason) {
  std::string text(failureText);
  if (const auto at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, PathToAnsi(target));
  }
  throw RunError(text + ": " + reason);
}

[[noreturn]] void Fail(std::string_view failureText, const fs::path& target, int error) {
  Fail(failureText, target, files::ReasonText(error));
}

// The standard stream whose file is the one described, if any.
std::optional<int> StandardStreamOf(const struct stat& file) {
  for (const int fd : kStandardStreams) {
    struct stat stream {};
    if (os::Env::Current().Stat(fd, &stream) == 0 && stream.st_dev == file.st_dev &&
        stream.st_ino == file.st_ino) {
      return fd;
    }
  }
  return std::nullopt;
}

// While it lives, a reader that closes its end of a pipe makes writes fail with EPIPE
// instead of ending the program with SIGPIPE.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

void WriteAll(int fd, std::string_view bytes, const fs::path& target) {
  const PipeSignalIgnored pipeSignal;
  files::WriteFully(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, -1,
                    target);
}

}  // namespace

std::optional<fs::path> FollowLinks(const fs::path& path) {
  os::Env& env = os::Env::Current();
  fs::path current = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (env.StatPath(current, &info, false) != 0 || !S_ISLNK(info.st_mode)) return current;
    fs::path next;
    if (env.ReadLink(current, next) != 0) return std::nullopt;
    // A relative link is read from the folder that holds it; the folder's own path goes to
    // the system as it is (a ".." after a linked folder is the system's to resolve).
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

void WriteOutputFile(const fs::path& target, std::string_view bytes, std::string_view failureText) {
  os::Env& env = os::Env::Current();
  struct stat info {};
  const bool exists = env.StatPath(target, &info, true) == 0;
  if (!exists) {
    if (errno != ENOENT) Fail(failureText, target, errno);
    info.st_mode = S_IFREG;  // nothing there yet: a new file, wherever the links lead
  }
  if (S_ISDIR(info.st_mode)) Fail(failureText, target, EISDIR);
  if (S_ISBLK(info.st_mode)) {
    Fail(failureText, target, "es un disco (un dispositivo de bloques), no un archivo"_ansi);
  }

  if (const std::optional<int> stream = exists ? StandardStreamOf(info) : std::nullopt) {
    try {
      WriteAll(*stream, bytes, target);
    } catch (const files::FileError& error) {
      Fail(failureText, target, error.code().value());
    }
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    // A device or a pipe is the destination itself: opened for writing, never replaced.
    FileDescriptor fd(env.Open(target, O_WRONLY | O_NOCTTY));
    if (!fd.IsOpen()) Fail(failureText, target, errno);
    try {
      WriteAll(fd.get(), bytes, target);
    } catch (const files::FileError& error) {
      Fail(failureText, target, error.code().value());
    }
    if (!fd.Close()) Fail(failureText, target, errno);
    return;
  }
  const std::optional<fs::path> file = FollowLinks(target);
  if (!file) Fail(failureText, target, errno);
  WriteFileAtomically(*file, bytes, failureText);
}

}  // namespace tto
