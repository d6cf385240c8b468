#include "os/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "base/AnsiLiteral.h"

namespace tto::files {
namespace {

// The reasons users meet read in Spanish whatever the locale the window (Qt sets the
// user's) or the command line runs under; any other keeps the system's text.
TEST(FileError, ReasonsUsersMeetAreInSpanish) {
  struct Case {
    int error;
    std::string text;
  };
  const Case cases[] = {
      {ENOSPC, "no queda espacio en el disco"},
      {EACCES, "permiso denegado"},
      {EPERM, "permiso denegado"},
      {EROFS, "el disco o la carpeta es de solo lectura"},
      {ENOENT, "no existe"},
      {EISDIR, "es una carpeta"},
      {EBUSY, "está en uso"_ansi},
      {ETXTBSY, "está en uso"_ansi},
      {EMLINK, "tiene demasiados enlaces"},
      {EIO, "error de lectura o escritura en el dispositivo"},
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_ALL, locale);
    for (const Case& c : cases) EXPECT_EQ(ReasonForErrorNumber(c.error), c.text) << c.error;
  }
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(ReasonForErrorNumber(EDOM), "Numerical argument out of domain");
}

}  // namespace
}  // namespace tto::files
