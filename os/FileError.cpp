#include "os/FileError.h"

#include "base/AnsiText.h"

namespace tto::files {

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::Open:
      return "open";
    case Operation::Stat:
      return "stat";
    case Operation::Read:
      return "read";
    case Operation::Write:
      return "write";
    case Operation::Sync:
      return "sync";
    case Operation::Lock:
      return "lock";
    case Operation::Truncate:
      return "truncate";
    case Operation::Close:
      return "close";
    case Operation::Rename:
      return "rename";
    case Operation::Delete:
      return "unlink";
    case Operation::MakeFolder:
      return "mkdir";
    case Operation::List:
      return "list";
  }
  return "?";
}

FileError::FileError(int error, Operation operation, const std::filesystem::path& path)
    : std::system_error(error, std::generic_category(),
                        std::string(OperationName(operation)) + " " + path.string()),
      operation_(operation),
      path_(path) {}

std::string ReasonText(int error) {
  return Utf8ToAnsi(std::generic_category().message(error));
}

}  // namespace tto::files
