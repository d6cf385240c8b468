#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tto::os {

// What went wrong with a file, whatever the system: the program decides on this, never on
// a system's own error number.
enum class ErrorKind {
  NotFound,      // nothing of that name
  NotAFolder,    // a part of the path is not a folder
  Exists,        // something of that name is already there
  InUse,         // another program holds it
  Denied,        // no permission
  ReadOnly,      // a read-only disk or folder
  NoSpace,       // the disk is full
  QuotaFull,     // the user's disk quota is used up
  IsFolder,      // a folder where a file was wanted
  NotAFile,      // a device, a pipe or a socket where a file was wanted
  IsLink,        // a symbolic link where none may be followed, or links that go round
  NotEmpty,      // a folder that still holds entries
  TooManyLinks,  // the file has as many names as the system allows
  NameTooLong,
  Device,  // the disk failed to read or write
  TooLarge,
  TooManyOpen,
  BrokenPipe,  // the reader of a pipe went away
  Interrupted,
  Other,  // anything else: the system's words say what
};

}  // namespace tto::os

namespace tto::files {

// What a failed call on a file was attempting.
enum class Operation {
  Open,
  Stat,
  Read,
  Write,
  Sync,
  Lock,
  Truncate,
  Close,
  Rename,
  Delete,
  List,
  MakeFolder
};

// The English name of the operation, as the error's own text carries it.
const char* OperationName(Operation operation);

// A failed call on a file: what was attempted, on which path, what kind of failure, and
// the system's own words for it (for an unusual failure, which has no words of ours).
class FileError : public std::runtime_error {
 public:
  FileError(os::ErrorKind kind, Operation operation, const std::filesystem::path& path,
            std::string systemText = {});
  os::ErrorKind kind() const { return kind_; }
  Operation operation() const { return operation_; }
  const std::filesystem::path& path() const { return path_; }
  // The system's words (UTF-8); may be empty.
  const std::string& systemText() const { return systemText_; }

 private:
  os::ErrorKind kind_;
  Operation operation_;
  std::filesystem::path path_;
  std::string systemText_;
};

// The error as the person reads it: what could not be done, to which path, and why
// ("No se puede leer la carpeta /x: permiso denegado").
std::string DescribeFileError(const FileError& error);

// Why, in program text: in Spanish for the reasons users meet ("no queda espacio en el
// disco"), else the system's own words.
std::string ReasonText(os::ErrorKind kind, std::string_view systemText = {});
std::string ReasonText(const FileError& error);

// The kind of failure a C library error number stands for (errno after a failed write of
// a standard stream), and the reason it gives.
os::ErrorKind KindOfErrorNumber(int error);
std::string ReasonForErrorNumber(int error);

// A failure as the person reads it: failureText (program text) with the path in place of
// %s, then ": " and the reason ("Unable to write to /x/a.ini: no queda espacio en el disco"),
// when there is one.
std::string FailureText(std::string_view failureText, const std::filesystem::path& path,
                        std::string_view reason);

// Whether the kind says nothing is at the path (no such entry, or a part of the path that
// is not a folder).
inline bool IsAbsence(os::ErrorKind kind) {
  return kind == os::ErrorKind::NotFound || kind == os::ErrorKind::NotAFolder;
}

}  // namespace tto::files
