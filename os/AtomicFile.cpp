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
#include "os/Env.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/FileNames.h"

namespace tto {

namespace files {

namespace {

// Temporaries are hidden files: "." + target name + this marker + a tag of digits.
constexpr std::string_view kMarker = ".~tto";

}  // namespace

std::string NewTemporaryTag() {
  static std::mt19937_64 random{std::random_device{}()};
  return std::to_string(random() % 1000000000);
}

std::filesystem::path TemporaryPath(const std::filesystem::path& target, std::string_view tag) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string stem = target.filename().string().substr(0, 200);  // room in NAME_MAX
  return folder / ("." + stem + std::string(kMarker) + std::string(tag));
}

bool IsTemporaryName(std::string_view fileName) {
  return fileName.starts_with('.') && fileName.find(kMarker) != std::string_view::npos;
}

std::string TemporaryTarget(std::string_view fileName) {
  const std::size_t marker = fileName.rfind(kMarker);
  if (!fileName.starts_with('.') || marker == std::string_view::npos) return {};
  return std::string(fileName.substr(1, marker - 1));
}

std::string TemporaryTag(std::string_view fileName) {
  const std::size_t marker = fileName.rfind(kMarker);
  if (marker == std::string_view::npos) return {};
  return std::string(fileName.substr(marker + kMarker.size()));
}

TemporaryFile CreateTemporaryBeside(const std::filesystem::path& target) {
  os::Env& env = os::Env::Current();
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path candidate = TemporaryPath(target, NewTemporaryTag());
    // Created with the usual mode (0666 less the umask), as the file itself would be.
    const int fd = env.Open(candidate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return {candidate, FileDescriptor(fd)};
    if (errno != EEXIST || attempt == 100) throw FileError(errno, Operation::Open, candidate);
  }
}

}  // namespace files

namespace {

namespace fs = std::filesystem;

// Large enough that writing costs one system call per megabyte, small enough that memory
// stays flat whatever the file's size.
constexpr std::size_t kBufferSize = 1 << 20;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A writer holds a lock on its temporary file while it lives, so that a temporary nobody
// holds is the leftover of a writer that was killed. Failing to take it only costs the
// clean-up below for this file.
void HoldTemporary(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  (void)os::Env::Current().Lock(fd, F_OFD_SETLK, &lock);
}

// Removes the temporaries that killed writers of this same target left beside it (a
// return killed while writing its result file leaves one beside the school file). Only our
// own names for this target, and only those no live writer holds; a failure here leaves
// them for the next time and never stops the write.
void RemoveLeftoversOf(const fs::path& target) noexcept {
  try {
    const fs::path probe = files::TemporaryPath(target, "");
    const std::string targetName = files::TemporaryTarget(probe.filename().string());
    for (const fs::path& entry : files::ListFolder(probe.parent_path())) {
      const std::string name = entry.filename().string();
      if (!files::IsTemporaryName(name) || files::TemporaryTarget(name) != targetName) continue;
      const std::string tag = files::TemporaryTag(name);
      if (tag.empty() || tag.find_first_not_of("0123456789") != std::string::npos) continue;
      if (files::IsSymbolicLink(entry) || !files::IsHeld(entry)) os::Env::Current().Unlink(entry);
    }
  } catch (...) {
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
    try {
      files::WriteFully(fd_.get(), AsBytes(bytes), -1, temporary_);
    } catch (const files::FileError& error) {
      Fail(error.code().value());
    }
    return;
  }
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  // The buffer grows as the file does: a settings file of a hundred bytes costs no more.
  buffer_.append(bytes);
}

void AtomicFileWriter::Flush() {
  if (failed_) Fail(0);
  os::Env& env = os::Env::Current();
  if (!fd_.IsOpen()) {
    struct stat existing {};
    const bool exists = env.StatPath(target_, &existing, false) == 0;
    // A link is replaced, not followed; a folder or a device is never replaced, and a
    // read-only file is not replaced behind its owner's back: Windows refuses to write it.
    if (exists && S_ISDIR(existing.st_mode)) Fail(EISDIR);
    if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) Fail(EINVAL);
    if (exists && S_ISREG(existing.st_mode)) {
      // Root may write any file, but a file without write permission is read-only to
      // everyone here, as it is on Windows.
      if ((existing.st_mode & 0222) == 0) Fail(EACCES);
      if (env.Access(target_, W_OK) != 0) Fail(errno);
    }
    RemoveLeftoversOf(target_);
    try {
      files::TemporaryFile temporary = files::CreateTemporaryBeside(target_);
      temporary_ = std::move(temporary.path);
      fd_ = std::move(temporary.fd);
    } catch (const files::FileError& error) {
      Fail(error.code().value());
    }
    HoldTemporary(fd_.get());
    if (exists && S_ISREG(existing.st_mode)) {
      if (env.Chmod(fd_.get(), existing.st_mode & 07777) != 0) Fail(errno);
      // Keeps the owner where we may (root writing a user's file); failing that is harmless.
      (void)env.Chown(fd_.get(), existing.st_uid, existing.st_gid);
    }
  }
  try {
    files::WriteFully(fd_.get(), AsBytes(buffer_), -1, temporary_);
  } catch (const files::FileError& error) {
    Fail(error.code().value());
  }
  buffer_.clear();
}

void AtomicFileWriter::Commit() {
  Flush();
  if (os::Env::Current().Sync(fd_.get()) != 0) Fail(errno);
  if (!fd_.Close()) Fail(errno);
  try {
    files::RenameFile(temporary_, target_);
  } catch (const files::FileError& error) {
    Fail(error.code().value());
  }
  committed_ = true;
  temporary_.clear();
  // The rename is done either way; syncing the folder makes it survive a power cut.
  try {
    files::SyncFolder(target_.parent_path());
  } catch (const files::FileError&) {
  }
}

void AtomicFileWriter::Discard() noexcept {
  fd_ = FileDescriptor();
  if (!committed_ && !temporary_.empty()) os::Env::Current().Unlink(temporary_);
  temporary_.clear();
  buffer_.clear();
}

void AtomicFileWriter::Fail(int error) {
  Discard();
  failed_ = true;
  std::string text(failureText_);
  if (const auto at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, PathToAnsi(target_));
  }
  // The system's reason ("no queda espacio en el disco") says why.
  if (error != 0) text += ": " + files::ReasonText(error);
  throw RunError(text);
}

}  // namespace tto
