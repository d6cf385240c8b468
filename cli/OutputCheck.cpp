#include "cli/OutputCheck.h"

#include <cerrno>

#include "base/AnsiLiteral.h"
#include "os/FileError.h"

namespace tto::cli {

namespace {

// The errno of the first failure (0 when the system gave none); nothing while none failed.
std::optional<int> firstError;

}  // namespace

void Flush(std::ostream& stream) {
  // Called right after the print, so a print that failed on its own (a long text goes
  // out at once) left its reason in errno.
  if (stream.good()) {
    errno = 0;
    stream.flush();
  }
  if (!stream.good() && !firstError) firstError = errno;
}

std::optional<std::string> OutputFailure(std::ostream& stream) {
  Flush(stream);
  if (stream.good()) return std::nullopt;
  std::string text = "No se puede escribir la salida estándar"_ansi;
  if (firstError && *firstError != 0) text += ": " + files::ReasonForErrorNumber(*firstError);
  return text;
}

}  // namespace tto::cli
