#include "os/FileError.h"

#include <cerrno>

#include "base/AnsiLiteral.h"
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

namespace {

const char* Verb(Operation operation) {
  switch (operation) {
    case Operation::Open:
      return "abrir";
    case Operation::Stat:
      return "consultar";
    case Operation::Read:
      return "leer";
    case Operation::Write:
      return "escribir";
    case Operation::Sync:
      return "guardar en el disco";
    case Operation::Lock:
      return "bloquear";
    case Operation::Truncate:
      return "recortar";
    case Operation::Close:
      return "cerrar";
    case Operation::Rename:
      return "renombrar";
    case Operation::Delete:
      return "borrar";
    case Operation::List:
      return "leer la carpeta";
    case Operation::MakeFolder:
      return "crear la carpeta";
  }
  return "usar";
}

}  // namespace

std::string DescribeFileError(const FileError& error) {
  return std::string("No se puede ") + Verb(error.operation()) + " " + PathToAnsi(error.path()) +
         ": " + ReasonText(error.code().value());
}

// The reasons users meet, in their language whatever the machine's locale; any other
// keeps the system's own text.
std::string ReasonText(int error) {
  switch (error) {
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se ha agotado la cuota de disco del usuario";
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case EROFS:
      return "el disco o la carpeta es de solo lectura";
    case ENOENT:
      return "no existe";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case EISDIR:
      return "es una carpeta";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return "está en uso"_ansi;
    case EMLINK:
      return "tiene demasiados enlaces";
    case ELOOP:
      return "hay demasiados enlaces simbólicos en la ruta"_ansi;
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case EIO:
      return "error de lectura o escritura en el dispositivo";
    case EFBIG:
      return "el archivo es demasiado grande";
    case EEXIST:
      return "ya existe";
    case EMFILE:
    case ENFILE:
      return "hay demasiados archivos abiertos";
    case ENOTEMPTY:
      return "la carpeta no está vacía"_ansi;
    default:
      return Utf8ToAnsi(std::generic_category().message(error));
  }
}

}  // namespace tto::files
