// The regional formats of Windows are its own regional settings, as the user set them
// (GetLocaleInfoEx of the user's default locale, overrides included), already in the
// terms the program uses.

#include <algorithm>
#include <optional>
#include <string>

#include "base/AnsiText.h"
#include "os/RegionalFormats.h"
#include "os/windows/WideText.h"
#include "os/windows/Win32.h"

namespace tto::os {
namespace {

// One setting in program text; nothing when it cannot be read or holds a character that
// Windows-1252 lacks.
std::optional<std::string> Setting(LCTYPE type) {
  wchar_t buffer[128];
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, std::size(buffer));
  if (length <= 1) return std::nullopt;
  const std::wstring_view wide(buffer, static_cast<std::size_t>(length - 1));
  const std::string text = Utf8ToAnsi(windows::Utf8Of(wide));
  // Every character the code page lacks became '?'.
  if (std::count(text.begin(), text.end(), '?') != std::count(wide.begin(), wide.end(), L'?')) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

RegionalFormats UserRegionalFormats() {
  RegionalFormats formats;
  if (const std::optional<std::string> decimal = Setting(LOCALE_SDECIMAL);
      decimal && decimal->size() == 1) {
    formats.decimalSeparator = (*decimal)[0];
  }
  formats.shortDatePattern = Setting(LOCALE_SSHORTDATE);
  formats.longTimePattern = Setting(LOCALE_STIMEFORMAT);
  return formats;
}

}  // namespace tto::os
