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
#include "os/FileError.h"
#include "os/Files.h"
#include "os/posix/PosixError.h"

namespace tto {

namespace {

namespace fs = std::filesystem;

constexpr int kStandardStreams[] = {STDOUT_FILENO, STDERR_FILENO};

[[noreturn]] void Fail(std::string_view failureText, const fs::path& target,
                       const std::string& reason) {
  throw RunError(files::FailureText(failureText, target, reason));
}

[[noreturn]] void Fail(std::string_view failureText, const fs::path& target, int error) {
  Fail(failureText, target, files::ReasonForErrorNumber(error));
}

[[noreturn]] void Fail(std::string_view failureText, const fs::path& target,
                       const files::FileError& error) {
  Fail(failureText, target, files::ReasonText(error));
}

// The standard stream whose file is the one described, if any.
std::optional<int> StandardStreamOf(const os::FileInfo& file) {
  for (const int fd : kStandardStreams) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 &&
        os::FileId{static_cast<std::uint64_t>(stream.st_dev),
                   static_cast<std::uint64_t>(stream.st_ino)} == file.id) {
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

// Writes every byte at the descriptor's position; answers 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  const PipeSignalIgnored pipeSignal;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

void WriteOutputFile(const fs::path& target, std::string_view bytes, std::string_view failureText) {
  std::optional<os::FileInfo> info;
  try {
    info = os::Env::Current().Stat(target, true);
  } catch (const files::FileError& error) {
    Fail(failureText, target, error);
  }
  using Type = os::FileInfo::Type;
  // Nothing there yet: a new file, wherever the links lead.
  const Type type = info ? info->type : Type::RegularFile;
  if (type == Type::Folder) Fail(failureText, target, EISDIR);
  if (type == Type::Disk) {
    Fail(failureText, target, "es un disco (un dispositivo de bloques), no un archivo"_ansi);
  }

  if (const std::optional<int> stream = info ? StandardStreamOf(*info) : std::nullopt) {
    if (const int error = WriteAll(*stream, bytes); error != 0) Fail(failureText, target, error);
    return;
  }
  if (type != Type::RegularFile) {
    // A device or a pipe is the destination itself: opened for writing, never replaced.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) Fail(failureText, target, errno);
    const int error = WriteAll(fd, bytes);
    const int closed = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    if (error != 0 || closed != 0) Fail(failureText, target, error != 0 ? error : closed);
    return;
  }
  fs::path file;
  try {
    file = files::FollowLinks(target);
  } catch (const files::FileError& error) {
    Fail(failureText, target, error);
  }
  WriteFileAtomically(file, bytes, failureText);
}

}  // namespace tto
