#include "os/windows/WindowsError.h"

#include <cerrno>
#include <iterator>

#include "os/windows/WideText.h"
#include "os/windows/Win32.h"

namespace tto::os::windows {

namespace {

namespace fs = std::filesystem;

// Error numbers that MinGW's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
constexpr DWORD kStoppedOnSymlink = 681;    // ERROR_STOPPED_ON_SYMLINK

// What the nearest part of the path that is there is: a file on the way makes the path
// go through something that is no folder; a folder, or nothing at all, makes it missing.
ErrorKind KindOfMissingPath(const fs::path& path) {
  for (fs::path above = path.parent_path(); !above.empty(); above = above.parent_path()) {
    const DWORD attributes = ::GetFileAttributesW(above.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ErrorKind::NotFound
                                                          : ErrorKind::NotAFolder;
    }
    if (above == above.root_path()) break;
  }
  return ErrorKind::NotFound;
}

bool IsFolder(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

ErrorKind KindOfSystemError(unsigned long error, const fs::path& path) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ErrorKind::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME:
      return KindOfMissingPath(path);
    case ERROR_INVALID_NAME: {
      // A name Windows never allows; but a path that goes on after a file is refused so too.
      const ErrorKind kind = KindOfMissingPath(path);
      return kind == ErrorKind::NotAFolder ? kind : ErrorKind::Other;
    }
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return ErrorKind::Exists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_DELETE_PENDING:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return ErrorKind::InUse;
    case ERROR_ACCESS_DENIED:
      // What Windows answers for a folder opened, removed or replaced as a file.
      return IsFolder(path) ? ErrorKind::IsFolder : ErrorKind::Denied;
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED:
      return ErrorKind::Denied;
    case ERROR_WRITE_PROTECT:
      return ErrorKind::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ErrorKind::NoSpace;
    case kDiskQuotaExceeded:
      return ErrorKind::QuotaFull;
    case ERROR_DIR_NOT_EMPTY:
      return ErrorKind::NotEmpty;
    case ERROR_FILENAME_EXCED_RANGE:
      return ErrorKind::NameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:  // links that go round
    case kStoppedOnSymlink:
      return ErrorKind::IsLink;
    case ERROR_TOO_MANY_LINKS:
      return ErrorKind::TooManyLinks;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_IO_DEVICE:
      return ErrorKind::Device;
    case ERROR_FILE_TOO_LARGE:
      return ErrorKind::TooLarge;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorKind::TooManyOpen;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return ErrorKind::BrokenPipe;
    case ERROR_OPERATION_ABORTED:
      return ErrorKind::Interrupted;
    default:
      return ErrorKind::Other;
  }
}

std::string SystemText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "error " + std::to_string(error);
  std::wstring text(buffer, length);
  ::LocalFree(buffer);
  // "Access is denied.\r\n": the words alone, as the reason after a colon.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return Utf8Of(text);
}

files::FileError Error(unsigned long error, files::Operation operation, const fs::path& path) {
  return files::FileError(KindOfSystemError(error, path), operation, path, SystemText(error));
}

files::FileError LastError(files::Operation operation, const fs::path& path) {
  return Error(::GetLastError(), operation, path);
}

}  // namespace tto::os::windows

namespace tto::files {

// The C library of Windows sets errno from a handful of values (a failed write of a
// standard stream: a full disk, a closed pipe, no permission); the rest of the table
// keeps the POSIX names that the library also defines.
os::ErrorKind KindOfErrorNumber(int error) {
  using os::ErrorKind;
  static constexpr std::pair<int, ErrorKind> kKinds[] = {
      {ENOENT, ErrorKind::NotFound},
      {ENOTDIR, ErrorKind::NotAFolder},
      {EEXIST, ErrorKind::Exists},
      {EBUSY, ErrorKind::InUse},
      {EAGAIN, ErrorKind::InUse},
      {EACCES, ErrorKind::Denied},
      {EPERM, ErrorKind::Denied},
      {EROFS, ErrorKind::ReadOnly},
      {ENOSPC, ErrorKind::NoSpace},
      {EISDIR, ErrorKind::IsFolder},
      {ENOTEMPTY, ErrorKind::NotEmpty},
      {EMLINK, ErrorKind::TooManyLinks},
      {ENAMETOOLONG, ErrorKind::NameTooLong},
      {EIO, ErrorKind::Device},
      {EFBIG, ErrorKind::TooLarge},
      {EMFILE, ErrorKind::TooManyOpen},
      {ENFILE, ErrorKind::TooManyOpen},
      {EPIPE, ErrorKind::BrokenPipe},
      {EINTR, ErrorKind::Interrupted},
  };
  for (const auto& [number, kind] : kKinds) {
    if (number == error) return kind;
  }
  return ErrorKind::Other;
}

}  // namespace tto::files
