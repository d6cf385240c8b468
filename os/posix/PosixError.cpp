/*
 * Translates errno numbers into the program's ErrorKind categories and builds a FileError from a
 * failed call's errno, operation and path, carrying the system's own words for that number.
 * Several numbers share one kind.
 */
#include "os/posix/PosixError.h"

#include <cerrno>
#include <system_error>

namespace tto::files {

using os::ErrorKind;

ErrorKind KindOfErrorNumber(int error) {
  switch (error) {
    case ENOENT:
      return ErrorKind::NotFound;
    case ENOTDIR:
      return ErrorKind::NotAFolder;
    case EEXIST:
      return ErrorKind::Exists;
    case EBUSY:
    case ETXTBSY:
    // PosixEnv's lock code turns a refused lock's EACCES into EAGAIN, so a held lock counts as
    // InUse rather than Denied.
    case EAGAIN:
      return ErrorKind::InUse;
    case EACCES:
    case EPERM:
      return ErrorKind::Denied;
    case EROFS:
      return ErrorKind::ReadOnly;
    case ENOSPC:
      return ErrorKind::NoSpace;
    case EDQUOT:
      return ErrorKind::QuotaFull;
    case EISDIR:
      return ErrorKind::IsFolder;
    case ELOOP:
      return ErrorKind::IsLink;
    case ENOTEMPTY:
      return ErrorKind::NotEmpty;
    case EMLINK:
      return ErrorKind::TooManyLinks;
    case ENAMETOOLONG:
      return ErrorKind::NameTooLong;
    case EIO:
      return ErrorKind::Device;
    case EFBIG:
      return ErrorKind::TooLarge;
    case EMFILE:
    case ENFILE:
      return ErrorKind::TooManyOpen;
    case EPIPE:
      return ErrorKind::BrokenPipe;
    case EINTR:
      return ErrorKind::Interrupted;
    // Any number not listed, zero included, becomes Other.
    default:
      return ErrorKind::Other;
  }
}

}  // namespace tto::files

namespace tto::os::posix {

files::FileError Error(int error, files::Operation operation, const std::filesystem::path& path) {
  // The kind comes from the mapping above; the text is the generic category's description of that
  // errno.
  return files::FileError(files::KindOfErrorNumber(error), operation, path,
                          std::generic_category().message(error));
}

}  // namespace tto::os::posix
