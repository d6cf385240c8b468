/*
 * Turns a FileError into text. what() gets a short English form built from the operation's name,
 * the path and the system's words. The Spanish forms for the person pair a verb with the path and
 * a reason. ReasonText picks fixed Spanish words by ErrorKind and otherwise keeps the system's own
 * words; FailureText and ReasonForErrorNumber build on it.
 */
#include "os/FileError.h"

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"

#include <system_error>

namespace tto::files {

using os::ErrorKind;

// The short English names used in what(); Delete and MakeFolder take the system calls' names,
// unlink and mkdir.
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

// The message is the operation, the path, then ": " and the system text only when there is any:
// Read on /x with text t gives "read /x: t", and with no text just "read /x".
FileError::FileError(ErrorKind kind, Operation operation, const std::filesystem::path& path,
                     std::string systemText)
    : std::runtime_error(std::string(OperationName(operation)) + " " + path.string() +
                         (systemText.empty() ? "" : ": " + systemText)),
      kind_(kind),
      operation_(operation),
      path_(path),
      systemText_(std::move(systemText)) {}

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

// The reason comes from ReasonText, so it is in Spanish for the kinds it knows: a List failure on
// /x of kind Denied gives "No se puede leer la carpeta /x: permiso denegado".
std::string DescribeFileError(const FileError& error) {
  return std::string("No se puede ") + Verb(error.operation()) + " " + PathToAnsi(error.path()) +
         ": " + ReasonText(error);
}

std::string FailureText(std::string_view failureText, const std::filesystem::path& path,
                        std::string_view reason) {
  std::string text(failureText);
  // Only the first %s is replaced; a failureText without one names no path at all.
  if (const auto at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, PathToAnsi(path));
  }
  // An empty reason adds no colon: "Unable to write to %s" with /x/a.ini and no reason gives just
  // "Unable to write to /x/a.ini".
  if (!reason.empty()) text.append(": ").append(reason);
  return text;
}

std::string ReasonForErrorNumber(int error) {
  // The kind picks the Spanish words; the C library's message for the number is used only for
  // kinds that have none.
  return ReasonText(KindOfErrorNumber(error), std::generic_category().message(error));
}

std::string ReasonText(const FileError& error) {
  return ReasonText(error.kind(), error.systemText());
}

// The reasons users meet, in their language whatever the machine's locale; any other
// keeps the system's own words.
std::string ReasonText(ErrorKind kind, std::string_view systemText) {
  // Each kind listed here gets fixed words and drops systemText, so the machine's locale never
  // shows for these kinds.
  switch (kind) {
    case ErrorKind::NoSpace:
      return "no queda espacio en el disco";
    case ErrorKind::QuotaFull:
      return "se ha agotado la cuota de disco del usuario";
    case ErrorKind::Denied:
      return "permiso denegado";
    case ErrorKind::ReadOnly:
      return "el disco o la carpeta es de solo lectura";
    case ErrorKind::NotFound:
      return "no existe";
    case ErrorKind::NotAFolder:
      return "una parte de la ruta no es una carpeta";
    case ErrorKind::IsFolder:
      return "es una carpeta";
    case ErrorKind::NotAFile:
      return "no es un archivo";
    case ErrorKind::InUse:
      return "está en uso"_ansi;
    case ErrorKind::TooManyLinks:
      return "tiene demasiados enlaces";
    case ErrorKind::IsLink:
      return "hay demasiados enlaces simbólicos en la ruta"_ansi;
    case ErrorKind::NameTooLong:
      return "el nombre es demasiado largo";
    case ErrorKind::Device:
      return "error de lectura o escritura en el dispositivo";
    case ErrorKind::TooLarge:
      return "el archivo es demasiado grande";
    case ErrorKind::Exists:
      return "ya existe";
    case ErrorKind::TooManyOpen:
      return "hay demasiados archivos abiertos";
    case ErrorKind::NotEmpty:
      return "la carpeta no está vacía"_ansi;
    // These kinds have no words of their own and fall through to the system's text.
    case ErrorKind::BrokenPipe:
    case ErrorKind::Interrupted:
    case ErrorKind::Other:
      break;
  }
  // Empty system text still gives a reason, so a caller never prints a bare colon; otherwise the
  // system's UTF-8 words are converted to program text.
  return systemText.empty() ? std::string("error del sistema") : Utf8ToAnsi(systemText);
}

}  // namespace tto::files
