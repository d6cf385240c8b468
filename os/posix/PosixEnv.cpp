// The Env on POSIX systems (Linux): descriptors, open-file-description locks on files,
// flock on folders, rename for whole-or-nothing replacement, fsync on folders.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "os/Env.h"
#include "os/posix/PosixError.h"

namespace tto::os {

namespace {

namespace fs = std::filesystem;
using files::Operation;
using posix::Error;

FileInfo InfoOf(const struct stat& info) {
  FileInfo answer;
  if (S_ISREG(info.st_mode)) {
    answer.type = FileInfo::Type::RegularFile;
  } else if (S_ISDIR(info.st_mode)) {
    answer.type = FileInfo::Type::Folder;
  } else if (S_ISLNK(info.st_mode)) {
    answer.type = FileInfo::Type::Link;
  } else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    answer.type = FileInfo::Type::Stream;
  } else if (S_ISBLK(info.st_mode)) {
    answer.type = FileInfo::Type::Disk;
  }
  answer.size = static_cast<std::uint64_t>(info.st_size);
  answer.modified = info.st_mtime;
  answer.id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  answer.readOnly = (info.st_mode & 0222) == 0;
  return answer;
}

// Owns a descriptor; closes it quietly unless Close was called.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class PosixFile : public File {
 public:
  PosixFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t Read(std::span<std::uint8_t> out) override { return ReadFrom(-1, out); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return ReadFrom(static_cast<off_t>(offset), out);
  }
  void Write(std::span<const std::uint8_t> bytes) override { WriteFrom(-1, bytes); }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    WriteFrom(static_cast<off_t>(offset), bytes);
  }
  FileInfo Info() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) throw Error(errno, Operation::Stat, path_);
    return InfoOf(info);
  }
  void Truncate(std::uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      throw Error(errno, Operation::Truncate, path_);
    }
  }
  void Sync() override {
    if (::fsync(fd_) != 0) throw Error(errno, Operation::Sync, path_);
  }
  void TakeAccessOf(const fs::path& model) override {
    struct stat info {};
    if (::lstat(model.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::fchmod(fd_, info.st_mode & 07777) != 0) throw Error(errno, Operation::Write, path_);
    // Only root may give a file away; anyone else keeps it as their own, which is harmless.
    (void)::fchown(fd_, info.st_uid, info.st_gid);
  }
  void Close() override {
    if (fd_ < 0) return;
    // After EINTR the descriptor is gone all the same (Linux): nothing is left to retry.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
      throw Error(errno, Operation::Close, path_);
    }
  }

 private:
  // offset -1: at the file position. Carries on after a signal and after a short transfer.
  std::size_t ReadFrom(off_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = offset < 0 ? ::read(fd_, out.data() + done, out.size() - done)
                                   : ::pread(fd_, out.data() + done, out.size() - done,
                                             offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error(errno, Operation::Read, path_);
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }
  void WriteFrom(off_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = offset < 0 ? ::write(fd_, bytes.data() + done, bytes.size() - done)
                                   : ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                              offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error(errno, Operation::Write, path_);
      }
      done += static_cast<std::size_t>(n);
    }
  }

  int fd_;
  fs::path path_;
};

// A lock that lives as long as its descriptor.
class DescriptorLock : public Lock {
 public:
  explicit DescriptorLock(int fd) : fd_(fd) {}
  ~DescriptorLock() override { ::close(fd_); }

 private:
  int fd_;
};

int OpenFlags(const OpenFor& how) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (how.access) {
    case OpenFor::Access::Read:
      // A named pipe opened for reading would wait for a writer.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case OpenFor::Access::Write:
      flags |= O_WRONLY;
      break;
    case OpenFor::Access::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  if (how.create == OpenFor::Create::IfMissing) flags |= O_CREAT;
  if (how.create == OpenFor::Create::New) flags |= O_CREAT | O_EXCL;
  if (how.refuseLinks) flags |= O_NOFOLLOW;
  return flags;
}

// Takes an open-file-description lock on the whole file: refused to another process and
// to a second opener inside this one, and gone with the descriptor.
void LockWhole(int fd, OpenFor::Locking locking, const fs::path& path) {
  struct flock lock {};
  lock.l_type = locking == OpenFor::Locking::Shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 0;  // to the end, however the file grows
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return;
  const int error = errno;
  throw Error(error == EACCES ? EAGAIN : error, Operation::Lock, path);
}

class PosixEnv : public Env {
 public:
  std::unique_ptr<File> Open(const fs::path& path, OpenFor how) override {
    Descriptor fd(::open(path.c_str(), OpenFlags(how), 0666));
    if (fd.get() < 0) throw Error(errno, Operation::Open, path);
    if (how.access == OpenFor::Access::Read) {
      // Reads wait for data as usual once the file is open.
      const int flags = ::fcntl(fd.get(), F_GETFL);
      if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    if (how.lock != OpenFor::Locking::None) LockWhole(fd.get(), how.lock, path);
    return std::make_unique<PosixFile>(fd.release(), path);
  }

  std::optional<FileInfo> Stat(const fs::path& path, bool followLinks) override {
    struct stat info {};
    const int result = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result == 0) return InfoOf(info);
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw Error(errno, Operation::Stat, path);
  }

  void CheckMayWrite(const fs::path& path) override {
    if (::access(path.c_str(), W_OK) != 0) throw Error(errno, Operation::Open, path);
  }

  bool IsHeld(const fs::path& path) override {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
  }

  fs::path ReadLink(const fs::path& path) override {
    std::string text(256, '\0');
    for (;;) {
      const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
      if (length < 0) throw Error(errno, Operation::Stat, path);
      if (static_cast<std::size_t>(length) < text.size()) {
        text.resize(static_cast<std::size_t>(length));
        return text;
      }
      text.resize(text.size() * 2);  // perhaps cut short: read again with more room
    }
  }

  fs::path RealPath(const fs::path& path) override {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    fs::path answer(resolved);
    std::free(resolved);
    return answer;
  }

  std::vector<fs::path> List(const fs::path& folder) override {
    std::vector<fs::path> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      entries.push_back(it->path());
    }
    if (error) throw Error(error.value(), Operation::List, folder);
    return entries;
  }

  void Replace(const fs::path& from, const fs::path& to, const fs::path* keepOldAs) override {
    bool kept = false;
    if (keepOldAs != nullptr) {
      struct stat info {};
      if (::lstat(from.c_str(), &info) != 0) throw Error(errno, Operation::Rename, to);
      if (::lstat(to.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // A second name for the old file, which the rename below leaves where it is; an
        // older file of that name goes, as Windows' ReplaceFile replaces its backup.
        ::unlink(keepOldAs->c_str());
        if (::link(to.c_str(), keepOldAs->c_str()) != 0) {
          throw Error(errno, Operation::Rename, to);
        }
        kept = true;
      }
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
      const int error = errno;
      if (kept) ::unlink(keepOldAs->c_str());
      throw Error(error, Operation::Rename, to);
    }
  }

  void Remove(const fs::path& path) override {
    if (::unlink(path.c_str()) != 0) throw Error(errno, Operation::Delete, path);
  }

  void RemoveFolder(const fs::path& path) override {
    if (::rmdir(path.c_str()) != 0) throw Error(errno, Operation::Delete, path);
  }

  void MakeFolder(const fs::path& path) override {
    if (::mkdir(path.c_str(), 0700) != 0) throw Error(errno, Operation::MakeFolder, path);
  }

  void SyncFolder(const fs::path& folder) override {
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    const Descriptor fd(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) throw Error(errno, Operation::Sync, where);
  }

  std::unique_ptr<Lock> LockFolder(const fs::path& folder) override {
    // flock on the folder itself: no file is added to it.
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throw Error(errno, Operation::Open, folder);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return nullptr;
      throw Error(errno, Operation::Lock, folder);
    }
    return std::make_unique<DescriptorLock>(fd.release());
  }

  std::time_t Now() override { return std::time(nullptr); }

  std::optional<std::string> Variable(const char* name) override {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  fs::path TemporaryFolder() override {
    const std::optional<std::string> variable = Variable("TMPDIR");
    return variable && !variable->empty() ? fs::path(*variable) : fs::path("/tmp");
  }

  fs::path RunningExecutable() override {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
  }
};

}  // namespace

Env& Env::Default() {
  // Never destroyed: handlers that run at exit (the hosted window writing its flag when
  // the X server goes) still reach the system after static objects are gone.
  static Env* const system = new PosixEnv;
  return *system;
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace tto::os
