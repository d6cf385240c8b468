#include "winrules/RegionalSettings.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "os/RegionalFormats.h"

// The settings come from the system (os/RegionalFormats.h); what the system does not set
// keeps the settings of the Spanish Windows machines this data comes from, so decimal
// hours with a comma keep converting on a machine without a locale (containers, services).

namespace tto {
namespace {

bool IsPatternLetter(char c) {
  return std::strchr("dMyhHmst", c) != nullptr && c != '\0';
}

std::string Digits(int value, std::size_t minimum) {
  std::string out = std::to_string(value);
  if (out.size() < minimum) out.insert(0, minimum - out.size(), '0');
  return out;
}

std::optional<RegionalSettings>& CurrentSlot() {
  static std::optional<RegionalSettings> current;
  return current;
}

}  // namespace

RegionalSettings RegionalSettings::FromEnvironment() {
  RegionalSettings settings;
  const os::RegionalFormats formats = os::UserRegionalFormats();
  if (formats.decimalSeparator) settings.decimalSeparator = *formats.decimalSeparator;
  if (formats.shortDatePattern) settings.shortDateFormat = *formats.shortDatePattern;
  if (formats.longTimePattern) settings.longTimeFormat = *formats.longTimePattern;
  return settings;
}

const RegionalSettings& CurrentRegionalSettings() {
  auto& current = CurrentSlot();
  if (!current) current = RegionalSettings::FromEnvironment();
  return *current;
}

void SetCurrentRegionalSettings(const RegionalSettings& settings) {
  CurrentSlot() = settings;
}

// Windows pattern letters, each run of one letter being one field: d dd (day), M MM
// (month), y yy yyyy (year: y and yy without century, three or more letters the full
// year), h hh (12-hour clock), H HH (24-hour clock), m mm (minutes), s ss (seconds), t tt
// (first letter of AM/PM, AM/PM). Longer runs of d, M, h, H, m, s write two digits. Text
// in single or double quotes is literal ('' is a quote); every other character is literal.
std::string FormatDateTime(const std::string& pattern, const std::tm& when) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'' && i + 1 < pattern.size() && pattern[i + 1] == '\'') {
      out += '\'';
      i += 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      for (; j < pattern.size(); ++j) {
        if (pattern[j] != c) {
          out += pattern[j];
        } else if (c == '\'' && j + 1 < pattern.size() && pattern[j + 1] == '\'') {
          out += '\'';
          ++j;
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    if (!IsPatternLetter(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    i += run;
    const bool padded = run >= 2;
    auto number = [&](int value) { out += padded ? Digits(value, 2) : std::to_string(value); };
    const int hour12 = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    switch (c) {
      case 'd':
        number(when.tm_mday);
        break;
      case 'M':
        number(when.tm_mon + 1);
        break;
      case 'y':
        if (run >= 3) {
          out += Digits(when.tm_year + 1900, 4);
        } else {
          number((when.tm_year + 1900) % 100);
        }
        break;
      case 'h':
        number(hour12);
        break;
      case 'H':
        number(when.tm_hour);
        break;
      case 'm':
        number(when.tm_min);
        break;
      case 's':
        number(when.tm_sec);
        break;
      case 't':
        out += run >= 2 ? (when.tm_hour < 12 ? "AM" : "PM") : (when.tm_hour < 12 ? "A" : "P");
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace tto
