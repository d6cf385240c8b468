/*
 * Converts Windows-1252 program text to Qt text by way of UTF-8.
 */
#include "app/ProgramText.h"

#include <string>

#include "base/AnsiText.h"

namespace tto::app {

QString FromProgramText(std::string_view ansi) {
  const std::string utf8 = AnsiToUtf8(ansi);
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Windows line breaks become the single newline that Qt's widgets expect.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace tto::app
