#include "os/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#include "base/AnsiText.h"
#include "base/RunError.h"

namespace tto {
namespace {

namespace fs = std::filesystem;

// Large enough that writing costs one system call per megabyte, small enough that memory
// stays flat whatever the file's size.
constexpr std::size_t kBufferSize = 1 << 20;

// The file a path finally names, through any chain of symbolic links (a dangling link
// names the file it would create).
fs::path FollowLinks(fs::path path) {
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hops) {
    const fs::path next = fs::read_symlink(path, error);
    if (error) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A new file beside target with a name no one else uses; created with the usual mode
// (0666 less the umask), as the file itself would have been.
std::pair<fs::path, int> CreateTemporaryBeside(const fs::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string stem = target.filename().string().substr(0, 200);  // room in NAME_MAX
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        folder / ("." + stem + ".tmp" + std::to_string(random() % 1000000000));
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {candidate, fd};
    if (errno != EEXIST) break;
  }
  return {{}, -1};
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);  // best effort: the rename is done either way
    ::close(fd);
  }
}

}  // namespace

void WriteFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                         std::string_view failureText) {
  WriteFileAtomically(target,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      failureText);
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes,
                         std::string_view failureText) {
  AtomicFileWriter writer(target, failureText);
  writer.Write(bytes);
  writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(fs::path target, std::string_view failureText)
    : target_(std::move(target)), failureText_(failureText) {}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (bytes.size() >= kBufferSize) {
    Flush();
    if (!WriteAll(fd_, bytes)) Fail();
    return;
  }
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.append(bytes);
}

void AtomicFileWriter::Flush() {
  if (failed_) Fail();
  if (fd_ < 0) {
    file_ = FollowLinks(target_);
    struct stat existing {};
    const bool exists = ::stat(file_.c_str(), &existing) == 0;
    // A read-only file is not replaced behind its owner's back: Windows refuses to write it.
    if (exists && (!S_ISREG(existing.st_mode) || ::access(file_.c_str(), W_OK) != 0)) Fail();
    auto [temporary, fd] = CreateTemporaryBeside(file_);
    if (fd < 0) Fail();
    temporary_ = std::move(temporary);
    fd_ = fd;
    if (exists) {
      if (::fchmod(fd_, existing.st_mode & 07777) != 0) Fail();
      // Keeps the owner where we may (root writing a user's file); failing that is harmless.
      if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) errno = 0;
    }
  }
  if (!WriteAll(fd_, buffer_)) Fail();
  buffer_.clear();
}

void AtomicFileWriter::Commit() {
  Flush();
  const bool synced = ::fsync(fd_) == 0;
  const bool closed = ::close(std::exchange(fd_, -1)) == 0;
  if (!synced || !closed || ::rename(temporary_.c_str(), file_.c_str()) != 0) Fail();
  committed_ = true;
  temporary_.clear();
  SyncFolder(file_.parent_path());
}

void AtomicFileWriter::Discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

void AtomicFileWriter::Fail() {
  Discard();
  failed_ = true;
  std::string text(failureText_);
  if (const auto at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, PathToAnsi(target_));
  }
  throw RunError(text);
}

}  // namespace tto
