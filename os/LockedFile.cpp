#include "os/LockedFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "os/Env.h"
#include "os/FileIo.h"

namespace tto::files {

namespace {

// Takes a lock of the given type on the whole file; false when another opener holds one.
bool TryLock(int fd, short type, const std::filesystem::path& path) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however the file grows
  if (os::Env::Current().Lock(fd, F_OFD_SETLK, &lock) == 0) return true;
  const int error = errno;
  if (error == EAGAIN || error == EACCES) return false;
  throw FileError(error, Operation::Lock, path);
}

int CreateFlags(LockedFile::Mode mode) {
  switch (mode) {
    case LockedFile::Mode::OpenExisting:
      return 0;
    case LockedFile::Mode::CreateIfMissing:
      return O_CREAT;
    case LockedFile::Mode::CreateNew:
      return O_CREAT | O_EXCL;
  }
  return 0;
}

}  // namespace

std::optional<LockedFile> LockedFile::TryOpen(const std::filesystem::path& path, Mode mode) {
  os::Env& env = os::Env::Current();
  bool readOnly = false;
  FileDescriptor fd(env.Open(path, O_RDWR | O_NOFOLLOW | CreateFlags(mode), 0666));
  if (!fd.IsOpen() && (errno == EACCES || errno == EROFS) && mode == Mode::OpenExisting) {
    fd = FileDescriptor(env.Open(path, O_RDONLY | O_NOFOLLOW));
    readOnly = true;
  }
  if (!fd.IsOpen()) throw FileError(errno, Operation::Open, path);
  struct stat info {};
  if (env.Stat(fd.get(), &info) != 0) throw FileError(errno, Operation::Stat, path);
  // A table is a plain file, never a device or a folder.
  if (!S_ISREG(info.st_mode)) throw FileError(EISDIR, Operation::Open, path);
  if (mode == Mode::OpenExisting && (info.st_mode & 0222) == 0) readOnly = true;
  if (!TryLock(fd.get(), readOnly ? F_RDLCK : F_WRLCK, path)) return std::nullopt;
  return LockedFile(std::move(fd), path, readOnly);
}

LockedFile::LockedFile(FileDescriptor fd, std::filesystem::path path, bool readOnly)
    : fd_(std::move(fd)), path_(std::move(path)), readOnly_(readOnly) {}

std::uint64_t LockedFile::Size() const {
  struct stat info {};
  if (os::Env::Current().Stat(fd_.get(), &info) != 0)
    throw FileError(errno, Operation::Stat, path_);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t LockedFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  return ReadFully(fd_.get(), out, static_cast<std::int64_t>(offset), path_);
}

void LockedFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  WriteFully(fd_.get(), bytes, static_cast<std::int64_t>(offset), path_);
}

void LockedFile::Truncate(std::uint64_t size) {
  if (os::Env::Current().Truncate(fd_.get(), static_cast<off_t>(size)) != 0) {
    throw FileError(errno, Operation::Truncate, path_);
  }
}

void LockedFile::Sync() {
  if (os::Env::Current().Sync(fd_.get()) != 0) throw FileError(errno, Operation::Sync, path_);
}

void LockedFile::MatchOwnerAndMode(const std::filesystem::path& model) {
  os::Env& env = os::Env::Current();
  struct stat info {};
  if (env.StatPath(model, &info, false) != 0 || !S_ISREG(info.st_mode)) return;
  if (env.Chmod(fd_.get(), info.st_mode & 07777) != 0)
    throw FileError(errno, Operation::Write, path_);
  // Only root may give a file away; anyone else keeps it as their own, which is harmless.
  (void)env.Chown(fd_.get(), info.st_uid, info.st_gid);
}

void LockedFile::Close() {
  if (!fd_.IsOpen()) return;
  if (!fd_.Close() && errno != EINTR) throw FileError(errno, Operation::Close, path_);
}

}  // namespace tto::files
