#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace tto::files {

// What a failed system call on a file was attempting.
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

// A failed system call on a file: what was attempted, on which path, and errno's text.
class FileError : public std::system_error {
 public:
  FileError(int error, Operation operation, const std::filesystem::path& path);
  const std::filesystem::path& path() const { return path_; }
  Operation operation() const { return operation_; }

 private:
  Operation operation_;
  std::filesystem::path path_;
};

// The error as the person reads it: what could not be done, to which path, and why
// ("No se puede leer la carpeta /x: permiso denegado").
std::string DescribeFileError(const FileError& error);

// The system's reason for an error number, in program text: in Spanish for the reasons
// users meet ("no queda espacio en el disco"), else the system's own text.
std::string ReasonText(int error);

}  // namespace tto::files
