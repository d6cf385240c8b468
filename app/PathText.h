#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <QString>

namespace tto::app {

// The window's one crossing between Qt's text and file paths, through UTF-16: Qt's own
// text, and the system's own paths on Windows; on Linux a path's bytes are UTF-8. What the
// person reads of a path is program text from PathToAnsi, like every other message.

// A path for Qt: a file dialog's start, a helper program's argument.
inline QString QStringFromPath(const std::filesystem::path& path) {
  try {
    return QString::fromStdU16String(path.u16string());
  } catch (const std::system_error&) {
    // A Linux name whose bytes are no UTF-8 has no UTF-16 form; Qt reads the bytes the way
    // it reads such a name from a folder, its broken sequences as U+FFFD.
    const std::u8string bytes = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
  }
}

// A path from Qt: what a file dialog picked, the program's folder.
inline std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

}  // namespace tto::app
