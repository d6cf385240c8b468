// The Env on Windows: file handles with share modes for the locks (a file locked by one
// opener is refused to every other opener that asks for a lock, the way Windows programs,
// Velmora among them, keep a table to themselves), a lock file held with no sharing for a
// folder, MoveFileExW and ReplaceFileW for whole-or-nothing replacement. Paths go to the
// system as UTF-16, as std::filesystem keeps them on Windows.

#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/windows/Win32.h"
// After windows.h, which it needs.
#include <winioctl.h>

#include "os/windows/WideText.h"
#include "os/windows/WindowsError.h"

namespace tto::os {

namespace {

namespace fs = std::filesystem;
using files::Operation;
using windows::Error;
using windows::Handle;
using windows::LastError;

// The lock file of a folder (LockFolder): hidden, and gone when its holder closes it.
constexpr wchar_t kFolderLockName[] = L".transtarvos.lock";

// Every other opener may read, write and remove the file: only a lock keeps them out.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Reads and writes go in pieces the system takes in one call.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

std::time_t TimeOf(const FILETIME& time) {
  // 100-nanosecond steps since 1601-01-01; time_t counts seconds since 1970-01-01.
  constexpr std::uint64_t kStepsTo1970 = 116444736000000000ULL;
  const std::uint64_t steps = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return steps < kStepsTo1970 ? 0 : static_cast<std::time_t>((steps - kStepsTo1970) / 10000000);
}

// Symbolic links and junctions (mount points) are links; other reparse points (files kept
// in a cloud, deduplicated files) are the files they stand for.
bool IsLinkTag(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool IsStream(HANDLE handle) {
  const DWORD type = ::GetFileType(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// What an open handle is. Only a handle opened with FILE_FLAG_OPEN_REPARSE_POINT can be a
// link.
FileInfo InfoOf(HANDLE handle, Operation operation, const fs::path& path) {
  FileInfo info;
  if (IsStream(handle)) {
    info.type = FileInfo::Type::Stream;
    return info;
  }
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(handle, &data)) throw LastError(operation, path);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    tag.ReparseTag = 0;
  }
  if (IsLinkTag(data.dwFileAttributes, tag.ReparseTag)) {
    info.type = FileInfo::Type::Link;
  } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info.type = FileInfo::Type::Folder;
  } else {
    info.type = FileInfo::Type::RegularFile;
    // On a folder the attribute means something else (a customised folder).
    info.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  info.modified = TimeOf(data.ftLastWriteTime);
  info.id = {data.dwVolumeSerialNumber,
             (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow};
  return info;
}

// The attributes of what is at the path itself (a link, not what it names); nothing when
// nothing can be seen there.
std::optional<DWORD> AttributesOf(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool IsPlainFile(const fs::path& path) {
  const std::optional<DWORD> attributes = AttributesOf(path);
  return attributes &&
         (*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

class WindowsFile : public File {
 public:
  WindowsFile(Handle handle, fs::path path)
      : handle_(std::move(handle)), path_(std::move(path)), stream_(IsStream(handle_.get())) {}

  std::size_t Read(std::span<std::uint8_t> out) override {
    const std::size_t done = ReadFrom(position_, out);
    position_ += done;
    return done;
  }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return ReadFrom(offset, out);
  }
  void Write(std::span<const std::uint8_t> bytes) override {
    WriteFrom(position_, bytes);
    position_ += bytes.size();
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    WriteFrom(offset, bytes);
  }
  FileInfo Info() override { return InfoOf(handle_.get(), Operation::Stat, path_); }
  void Truncate(std::uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end)) {
      throw LastError(Operation::Truncate, path_);
    }
  }
  void Sync() override {
    // A console or a pipe keeps nothing to put on a disk.
    if (!stream_ && !::FlushFileBuffers(handle_.get())) throw LastError(Operation::Sync, path_);
  }
  // Windows keeps who may use a file in its folder's inherited permissions, which the new
  // file has already; what is the file's own is the read-only attribute.
  void TakeAccessOf(const fs::path& model) override {
    const std::optional<DWORD> modelAttributes = AttributesOf(model);
    if (!modelAttributes || !IsPlainFile(model)) return;
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle_.get(), FileBasicInfo, &basic, sizeof basic)) {
      throw LastError(Operation::Write, path_);
    }
    const DWORD wanted = (basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) |
                         (*modelAttributes & FILE_ATTRIBUTE_READONLY);
    if (wanted == basic.FileAttributes) return;
    FILE_BASIC_INFO change{};  // times of zero stay as they are
    change.FileAttributes = wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
    if (!::SetFileInformationByHandle(handle_.get(), FileBasicInfo, &change, sizeof change)) {
      throw LastError(Operation::Write, path_);
    }
  }
  void Close() override {
    if (!handle_.valid()) return;
    if (!::CloseHandle(handle_.release())) throw LastError(Operation::Close, path_);
  }

 private:
  // Every transfer names its offset, so that the one position of the handle, which such a
  // transfer moves, never matters: Read and Write keep their own. A console or a pipe has
  // no offsets and takes none.
  OVERLAPPED At(std::uint64_t offset) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  std::size_t ReadFrom(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD got = 0;
      const DWORD wanted = static_cast<DWORD>(std::min(out.size() - done, kMaxTransfer));
      if (!::ReadFile(handle_.get(), out.data() + done, wanted, &got, stream_ ? nullptr : &at)) {
        const DWORD error = ::GetLastError();
        // The end of the file, or of a pipe whose writer went away.
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
        throw Error(error, Operation::Read, path_);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  void WriteFrom(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD put = 0;
      const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
      if (!::WriteFile(handle_.get(), bytes.data() + done, wanted, &put, stream_ ? nullptr : &at)) {
        throw LastError(Operation::Write, path_);
      }
      if (put == 0) throw Error(ERROR_WRITE_FAULT, Operation::Write, path_);
      done += put;
    }
  }

  Handle handle_;
  fs::path path_;
  bool stream_;
  std::uint64_t position_ = 0;
};

// A lock that lives as long as its handle.
class HandleLock : public Lock {
 public:
  explicit HandleLock(Handle handle) : handle_(std::move(handle)) {}

 private:
  Handle handle_;
};

DWORD AccessOf(OpenFor::Access access) {
  switch (access) {
    case OpenFor::Access::Read:
      return GENERIC_READ;
    case OpenFor::Access::Write:
      return GENERIC_WRITE;
    case OpenFor::Access::ReadWrite:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

DWORD DispositionOf(OpenFor::Create create) {
  switch (create) {
    case OpenFor::Create::Existing:
      return OPEN_EXISTING;
    case OpenFor::Create::IfMissing:
      return OPEN_ALWAYS;
    case OpenFor::Create::New:
      break;
  }
  return CREATE_NEW;
}

// The locks are share modes. Every opener that asks for a lock leaves out the sharing of
// writing, so that no two of them hold a file while one writes it; a shared lock lets
// others read, an exclusive one lets in only openers that ask for no lock (they share
// everything), and only when it writes itself: with nothing to refuse them by, an
// exclusive lock of a reader refuses every reader. Removing stays shared, so that the
// holder of a lock can remove or replace its own file (the tables put in place while
// their old files are held).
DWORD ShareOf(const OpenFor& how) {
  switch (how.lock) {
    case OpenFor::Locking::None:
      return kShareAll;
    case OpenFor::Locking::Shared:
      return FILE_SHARE_READ | FILE_SHARE_DELETE;
    case OpenFor::Locking::Exclusive:
      break;
  }
  return how.access == OpenFor::Access::Read ? FILE_SHARE_DELETE
                                             : FILE_SHARE_READ | FILE_SHARE_DELETE;
}

class WindowsEnv : public Env {
 public:
  std::unique_ptr<File> Open(const fs::path& path, OpenFor how) override {
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (how.refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    Handle handle(::CreateFileW(path.c_str(), AccessOf(how.access), ShareOf(how), nullptr,
                                DispositionOf(how.create), flags, nullptr));
    if (!handle.valid()) {
      const DWORD error = ::GetLastError();
      // Refused by the share mode of another opener: with a lock asked for, the lock is
      // what was refused.
      const bool lockRefused = how.lock != OpenFor::Locking::None &&
                               (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION);
      throw Error(error, lockRefused ? Operation::Lock : Operation::Open, path);
    }
    if (how.refuseLinks &&
        InfoOf(handle.get(), Operation::Open, path).type == FileInfo::Type::Link) {
      throw files::FileError(ErrorKind::IsLink, Operation::Open, path,
                             windows::SystemText(ERROR_CANT_ACCESS_FILE));
    }
    return std::make_unique<WindowsFile>(std::move(handle), path);
  }

  std::optional<FileInfo> Stat(const fs::path& path, bool followLinks) override {
    // Asking for the attributes alone is never refused by another opener's share mode.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const Handle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, flags, nullptr));
    if (handle.valid()) return InfoOf(handle.get(), Operation::Stat, path);
    const DWORD error = ::GetLastError();
    // A file being removed is as good as gone.
    if (error == ERROR_DELETE_PENDING) return std::nullopt;
    files::FileError failure = Error(error, Operation::Stat, path);
    if (files::IsAbsence(failure.kind())) return std::nullopt;
    throw failure;
  }

  void CheckMayWrite(const fs::path& path) override {
    const std::optional<DWORD> attributes = AttributesOf(path);
    if (!attributes) throw LastError(Operation::Open, path);
    if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    if ((*attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      throw Error(ERROR_ACCESS_DENIED, Operation::Open, path);
    }
    // Opening for writing, without creating or truncating, tells what the permissions
    // allow; another opener's share mode says nothing about them.
    const Handle handle(::CreateFileW(path.c_str(), FILE_WRITE_DATA, kShareAll, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    if (!handle.valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
      throw Error(ERROR_ACCESS_DENIED, Operation::Open, path);
    }
  }

  // On Windows every opener of a file may refuse the others by its share mode, so a file
  // that another program has open in any way counts as held: opening it to read with no
  // sharing at all is refused.
  bool IsHeld(const fs::path& path) override {
    const Handle handle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !handle.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION;
  }

  fs::path ReadLink(const fs::path& path) override {
    const Handle handle(
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) throw LastError(Operation::Stat, path);
    alignas(ULONG) std::uint8_t buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD length = 0;
    if (!::DeviceIoControl(handle.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer,
                           &length, nullptr)) {
      throw LastError(Operation::Stat, path);
    }
    return LinkTarget({buffer, length}, path);
  }

  fs::path RealPath(const fs::path& path) override {
    const Handle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) return {};
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          ::GetFinalPathNameByHandleW(handle.get(), text.data(), static_cast<DWORD>(text.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length == 0) return {};
      if (length < text.size()) {
        text.resize(length);
        break;
      }
      text.resize(length);  // the room it needs, its terminating zero included
    }
    // "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
    if (text.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + text.substr(8);
    if (text.starts_with(L"\\\\?\\")) return text.substr(4);
    return text;
  }

  std::vector<fs::path> List(const fs::path& folder) override {
    std::vector<fs::path> entries;
    const fs::path pattern = folder / L"*";
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // No entry at all (a drive's empty root): a folder that is there and holds nothing.
      if (error == ERROR_FILE_NOT_FOUND && AttributesOf(folder)) return entries;
      throw files::FileError(windows::KindOfSystemError(error, pattern), Operation::List, folder,
                             windows::SystemText(error));
    }
    DWORD error = ERROR_NO_MORE_FILES;
    for (;;) {
      const std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") entries.push_back(folder / name);
      if (!::FindNextFileW(search, &found)) {
        error = ::GetLastError();
        break;
      }
    }
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) throw Error(error, Operation::List, folder);
    return entries;
  }

  void Replace(const fs::path& from, const fs::path& to, const fs::path* keepOldAs) override {
    const bool oldIsFile = IsPlainFile(to);
    if (keepOldAs == nullptr || !oldIsFile) {
      if (::MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return;
      }
      const DWORD error = ::GetLastError();
      // A rename never takes the name of a file that another handle holds open (a table
      // whose old file is still locked); moving the old file aside first does, wherever
      // every holder lets the file be removed. The old file then goes.
      if (!oldIsFile || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
        throw Error(error, Operation::Rename, to);
      }
      const fs::path aside = files::TemporaryPath(to, files::NewTemporaryTag());
      ReplaceMovingAside(from, to, aside);
      ::DeleteFileW(aside.c_str());
      return;
    }
    ReplaceMovingAside(from, to, *keepOldAs);
  }

  void Remove(const fs::path& path) override {
    if (::DeleteFileW(path.c_str())) return;
    const DWORD error = ::GetLastError();
    // A link to a folder is removed as a folder, and only the link goes.
    const std::optional<DWORD> attributes = AttributesOf(path);
    if (error == ERROR_ACCESS_DENIED && attributes &&
        (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && ::RemoveDirectoryW(path.c_str())) {
      return;
    }
    throw Error(error, Operation::Delete, path);
  }

  void RemoveFolder(const fs::path& path) override {
    if (!::RemoveDirectoryW(path.c_str())) throw Error(::GetLastError(), Operation::Delete, path);
  }

  // The new folder inherits the permissions of the folder above, as every folder made on
  // Windows does: private under the user's own folders (the temporary folder, the
  // program's state).
  void MakeFolder(const fs::path& path) override {
    if (!::CreateDirectoryW(path.c_str(), nullptr)) throw LastError(Operation::MakeFolder, path);
  }

  // Nothing to do: a rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns,
  // and Windows has no call that syncs a folder's entries.
  void SyncFolder(const fs::path&) override {}

  std::unique_ptr<Lock> LockFolder(const fs::path& folder) override {
    const fs::path lockFile = folder / kFolderLockName;
    // A lock file its last holder has just closed is still being removed for a moment,
    // and refuses openers meanwhile: it is tried again.
    for (int attempt = 0;; ++attempt) {
      Handle handle(::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                  nullptr));
      if (handle.valid()) return std::make_unique<HandleLock>(std::move(handle));
      const DWORD error = ::GetLastError();
      if (error == ERROR_SHARING_VIOLATION) return nullptr;
      const bool beingRemoved =
          error == ERROR_DELETE_PENDING || (error == ERROR_ACCESS_DENIED && AttributesOf(lockFile));
      if (!beingRemoved || attempt == 20) {
        throw files::FileError(windows::KindOfSystemError(error, lockFile), Operation::Open, folder,
                               windows::SystemText(error));
      }
      ::Sleep(10);
    }
  }

  std::time_t Now() override { return std::time(nullptr); }

  std::optional<std::string> Variable(const char* name) override {
    const std::wstring wideName = windows::WideOf(name);
    std::wstring value(64, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
      if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (length < value.size()) {
        value.resize(length);
        return windows::Utf8Of(value);
      }
      value.resize(length);  // the room it needs, its terminating zero included
    }
  }

  fs::path TemporaryFolder() override {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
    if (length == 0 || length > MAX_PATH + 1) return fs::path(L"C:\\Windows\\Temp");
    fs::path folder(std::wstring_view(buffer, length));
    // "C:\Users\x\AppData\Local\Temp\": the folder's own name, without the separator.
    return folder.has_filename() || folder == folder.root_path() ? folder : folder.parent_path();
  }

  fs::path RunningExecutable() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) {
        path.resize(length);
        return path;
      }
      path.resize(path.size() * 2);  // cut short: asked again with more room
    }
  }

 private:
  // Puts from in to's place with the old file moved aside to backup (which an older file
  // of that name gives way to): ReplaceFileW, which takes full paths only.
  static void ReplaceMovingAside(const fs::path& from, const fs::path& to, const fs::path& backup) {
    std::error_code ignored;
    const fs::path fullFrom = fs::absolute(from, ignored);
    const fs::path fullTo = fs::absolute(to, ignored);
    const fs::path fullBackup = fs::absolute(backup, ignored);
    if (::ReplaceFileW(fullTo.c_str(), fullFrom.c_str(), fullBackup.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) {
      return;
    }
    DWORD error = ::GetLastError();
    // ReplaceFileW wants the new file to itself, and the table store keeps a new table
    // locked until it is in place: the two renames ReplaceFileW would make are made here.
    if (error == ERROR_SHARING_VIOLATION) {
      if (!::MoveFileExW(fullTo.c_str(), fullBackup.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw LastError(Operation::Rename, to);
      }
      if (::MoveFileExW(fullFrom.c_str(), fullTo.c_str(), MOVEFILE_WRITE_THROUGH)) return;
      error = ::GetLastError();
    } else if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      throw Error(error, Operation::Rename, to);
    }
    // The old file was moved aside and the new one could not follow: the old one goes
    // back, so that a failed replacement changes nothing.
    ::MoveFileExW(fullBackup.c_str(), fullTo.c_str(), MOVEFILE_WRITE_THROUGH);
    throw Error(error, Operation::Rename, to);
  }

  // What a symbolic link or a junction names, from its reparse data: the name meant for
  // people where there is one, else the system's own ("\??\C:\x" is C:\x).
  static fs::path LinkTarget(std::span<const std::uint8_t> data, const fs::path& path) {
    const auto field = [&](std::size_t at) {
      std::uint16_t value = 0;
      if (at + sizeof value <= data.size()) std::memcpy(&value, data.data() + at, sizeof value);
      return value;
    };
    if (data.size() < 16) throw Error(ERROR_NOT_A_REPARSE_POINT, Operation::Stat, path);
    ULONG tag = 0;
    std::memcpy(&tag, data.data(), sizeof tag);
    // After the tag and lengths: the offsets and lengths of the two names, then (for a
    // symbolic link only) its flags, then the names.
    // A relative target stays relative: it is read from the link's folder, as on POSIX.
    std::size_t names = 16;
    if (tag == IO_REPARSE_TAG_SYMLINK) {
      names = 20;
    } else if (tag != IO_REPARSE_TAG_MOUNT_POINT) {
      throw Error(ERROR_NOT_A_REPARSE_POINT, Operation::Stat, path);
    }
    const auto name = [&](std::size_t offset, std::size_t length) {
      std::wstring text(length / sizeof(wchar_t), L'\0');
      if (names + offset + length <= data.size()) {
        std::memcpy(text.data(), data.data() + names + offset, length);
      }
      return text;
    };
    std::wstring target = name(field(12), field(14));  // the printed name
    if (target.empty()) {
      target = name(field(8), field(10));  // the substitute name
      if (target.starts_with(L"\\??\\")) target.erase(0, 4);
    }
    return target;
  }
};

}  // namespace

Env& Env::Default() {
  // Never destroyed, as on POSIX: handlers that run at exit still reach the system.
  static Env* const system = new WindowsEnv;
  return *system;
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace tto::os
