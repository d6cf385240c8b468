#pragma once

#include <optional>
#include <string>

namespace tto::os {

// The user's own regional formats, in the terms of Windows' regional settings: the
// decimal separator (a byte of program text) and the short date and long time patterns
// ("dd/MM/yyyy", "H:mm:ss"). Each is nothing where the user has set none (a machine
// without a locale) or the system's cannot be said in those terms.
struct RegionalFormats {
  std::optional<char> decimalSeparator;
  std::optional<std::string> shortDatePattern;
  std::optional<std::string> longTimePattern;
};

RegionalFormats UserRegionalFormats();

}  // namespace tto::os
