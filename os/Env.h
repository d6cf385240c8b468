#pragma once

// The one seam between the program and the operating system. Every call the program makes
// on files and folders (open, read, write, size, truncate, sync, lock, replace, remove,
// look at, list, make, sync a folder), and its clock, environment variables, temporary
// folder and own path, goes through the Env in force. Nothing in it is particular to one
// system: errors carry an ErrorKind with the system's words, files are objects, locks are
// objects, paths are std::filesystem::path. Each system has its implementation (os/posix/);
// tests put another Env in place for a scope (ScopedEnv), usually an EnvWrapper that
// changes a few calls, to make a chosen call fail as a full disk or a broken device would.
//
// Outside the Env, os/ keeps what only makes sense on one system and has its own header:
// which other program holds a file (OpenFiles.h), scratch folders removed on a signal
// (TemporaryFolder.h), outputs written to a terminal or a pipe (OutputFile.h), the user's
// regional formats (RegionalFormats.h) and the signals that ask the window to close
// (TerminationSignals.h).

#include <compare>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "os/FileError.h"

namespace tto::os {

// What tells two paths to one file apart from two files.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
};

struct FileInfo {
  enum class Type {
    RegularFile,
    Folder,
    Link,    // only when links are not followed
    Stream,  // a terminal, a named pipe or another character device: written as it is
    Disk,    // a block device
    Other,   // a socket, or what the system cannot name
  };
  Type type = Type::Other;
  std::uint64_t size = 0;
  std::time_t modified = 0;
  FileId id;
  // Nobody may write it (no write permission for anyone; Windows' read-only attribute),
  // whatever this process could do anyway, as root can.
  bool readOnly = false;
};

// One open file. Reads and writes at an offset never move the position that Read and
// Write use. Every failure throws FileError naming the file. Going away closes the file
// quietly and releases its lock; Close reports a failure that shows only on closing.
class File {
 public:
  virtual ~File() = default;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Up to out.size() bytes from the position or from offset; fewer only at the end.
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // Every byte, at the position or at offset.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual FileInfo Info() = 0;
  virtual void Truncate(std::uint64_t size) = 0;
  // Puts what was written on the disk.
  virtual void Sync() = 0;
  // Gives the file the owner and permissions of model (links not followed) as far as this
  // process may, so that a file that replaces another keeps who may use it. Nothing
  // changes when model is no regular file.
  virtual void TakeAccessOf(const std::filesystem::path& model) = 0;
  virtual void Close() = 0;
};

// A lock held while the object lives, and never after the program ends, however it ends.
class Lock {
 public:
  virtual ~Lock() = default;
};

struct OpenFor {
  enum class Create { Existing, IfMissing, New };
  enum class Access { Read, Write, ReadWrite };
  enum class Locking { None, Shared, Exclusive };
  Create create = Create::Existing;
  Access access = Access::Read;
  // A lock on the whole file, refused to every other opener, in this process or another.
  // A file another opener holds is a FileError of kind InUse.
  Locking lock = Locking::None;
  // A symbolic link in the file's place is an error (IsLink), never opened through.
  bool refuseLinks = true;
};

class Env {
 public:
  virtual ~Env() = default;

  // The system itself.
  static Env& Default();
  // The Env in force: the default unless a ScopedEnv put another in place.
  static Env& Current();

  // Opens a file; never waits on a pipe or a device (reading one gives what is there).
  virtual std::unique_ptr<File> Open(const std::filesystem::path& path, OpenFor how) = 0;
  // What is at the path, following links or not; nothing when nothing is there. Any
  // other failure to look throws FileError (Stat).
  virtual std::optional<FileInfo> Stat(const std::filesystem::path& path, bool followLinks) = 0;
  // Throws FileError (Open) when this process may not write the file.
  virtual void CheckMayWrite(const std::filesystem::path& path) = 0;
  // Whether another opener holds a lock on the file (false when it cannot be told).
  virtual bool IsHeld(const std::filesystem::path& path) = 0;
  // What the symbolic link names. Throws FileError (Stat).
  virtual std::filesystem::path ReadLink(const std::filesystem::path& path) = 0;
  // The absolute path with every link and "." or ".." resolved; empty when it cannot be.
  virtual std::filesystem::path RealPath(const std::filesystem::path& path) = 0;
  // Every entry of the folder, in no order. Throws FileError (List).
  virtual std::vector<std::filesystem::path> List(const std::filesystem::path& folder) = 0;
  // Puts from in to's place in one step: a reader sees the old file or the new one. A
  // link at to is replaced, never followed. When keepOldAs is given and to is a file, the
  // old file stays under that name too (replacing what had that name). Throws FileError
  // (Rename); the names from and to are as they were then.
  virtual void Replace(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::filesystem::path* keepOldAs = nullptr) = 0;
  // Removes a file or a link (never what it names). Throws FileError (Delete).
  virtual void Remove(const std::filesystem::path& path) = 0;
  // Removes an empty folder (never what a link names). Throws FileError (Delete).
  virtual void RemoveFolder(const std::filesystem::path& path) = 0;
  // Makes one folder that only its owner may use. Throws FileError (MakeFolder).
  virtual void MakeFolder(const std::filesystem::path& path) = 0;
  // Puts the folder's entries (a new name, a rename) on the disk. Throws FileError (Sync).
  virtual void SyncFolder(const std::filesystem::path& folder) = 0;
  // One holder at a time for the whole folder, in this process or another; nullptr when
  // it is taken. A lock file may appear in the folder for it. Throws FileError (Lock).
  virtual std::unique_ptr<Lock> LockFolder(const std::filesystem::path& folder) = 0;
  virtual std::time_t Now() = 0;
  // The environment variable's value (UTF-8); nothing when it is unset.
  virtual std::optional<std::string> Variable(const char* name) = 0;
  // Where scratch files go: the user's temporary folder.
  virtual std::filesystem::path TemporaryFolder() = 0;
  // The running program's file; empty when the system cannot tell.
  virtual std::filesystem::path RunningExecutable() = 0;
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
