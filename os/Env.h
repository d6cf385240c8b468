#pragma once

// The one seam between the program and the operating system: every open, read, write,
// sync, lock, rename, delete, directory listing, clock reading and environment variable
// goes through the current Env. The program uses the real system (Env::Default); tests put another
// Env in place for a scope (ScopedEnv) to make a chosen call fail as a full disk or a broken device
// would, which no real folder can be made to do on demand.
//
// The calls keep the system's contract: -1 (or false) with errno set on failure.

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tto::os {

class Env {
 public:
  virtual ~Env() = default;

  // The system itself.
  static Env& Default();
  // The Env in force: the default unless a ScopedEnv put another in place.
  static Env& Current();

  virtual int Open(const std::filesystem::path& path, int flags, mode_t mode = 0);
  virtual int Close(int fd);
  // Reads or writes at offset; offset -1 reads or writes at the file position instead.
  virtual ssize_t Read(int fd, void* buffer, std::size_t size, off_t offset);
  virtual ssize_t Write(int fd, const void* buffer, std::size_t size, off_t offset);
  virtual int Sync(int fd);
  virtual int Truncate(int fd, off_t size);
  virtual int Stat(int fd, struct stat* info);
  // lstat when followLinks is false.
  virtual int StatPath(const std::filesystem::path& path, struct stat* info, bool followLinks);
  virtual int Access(const std::filesystem::path& path, int mode);
  // readlink: what the symbolic link at path names, into target.
  virtual int ReadLink(const std::filesystem::path& path, std::filesystem::path& target);
  // fcntl with a record lock command (F_OFD_SETLK, F_OFD_GETLK).
  virtual int Lock(int fd, int command, struct flock* lock);
  // flock(2), the lock a whole folder can take.
  virtual int LockWhole(int fd, int operation);
  virtual int Chmod(int fd, mode_t mode);
  virtual int Chown(int fd, uid_t owner, gid_t group);
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual int Link(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual int Unlink(const std::filesystem::path& path);
  virtual int MakeFolder(const std::filesystem::path& path, mode_t mode);
  // The absolute path with every link and "." or ".." resolved (realpath); empty when the
  // path cannot be resolved.
  virtual std::filesystem::path RealPath(const std::filesystem::path& path);
  // Every entry of the folder; error set when it cannot be listed.
  virtual std::vector<std::filesystem::path> List(const std::filesystem::path& folder,
                                                  std::error_code& error);
  virtual std::time_t Now();
  // The environment variable's value; nothing when it is unset.
  virtual std::optional<std::string> Variable(const char* name);
};

// Puts env in force until the scope ends, then the previous one again.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

// The local time of the Env's clock.
std::tm LocalNow();
// The local time of a moment (a file's modification time).
std::tm LocalTime(std::time_t moment);

}  // namespace tto::os
