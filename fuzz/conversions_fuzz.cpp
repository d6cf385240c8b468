// The number conversions on arbitrary text, checked against each other:
//   - an integer StrToInt reads is written by std::to_string as a text it reads again as
//     the same integer; a decimal integer text reads as the same number with StrToFloat;
//   - a number StrToFloat reads, formatted by FloatToStr and read again, gives a text
//     FloatToStr writes unchanged (15 significant digits are a fixed point), within the
//     rounding to 15 digits of the first number; a text of at most 15 significant digits
//     comes back as exactly the same double;
//   - any finite double (the first 8 bytes) is formatted as a text StrToFloat reads, again
//     a fixed point of FloatToStr after one reading.
// Both decimal separators, comma and point, are tried.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/RunError.h"
#include "fuzz/FuzzSupport.h"
#include "winrules/Conversions.h"

namespace {

using namespace tto;
using namespace tto::fuzzing;

// 15 significant digits round anything from here up beyond the largest double.
constexpr double kRoundsToInfinity = 1.797693134862315e308;

// The significant digits of a number text StrToFloat accepted (mantissa only).
std::size_t SignificantDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const std::size_t last = digits.find_last_not_of('0');
  return last - first + 1;
}

void CheckFormatted(double value, char separator) {
  if (!std::isfinite(value) || std::fabs(value) >= kRoundsToInfinity) return;
  const std::string text = FloatToStr(value, separator);
  double again = 0;
  try {
    again = StrToFloat(text, separator);
  } catch (const RunError&) {
    Fail("FloatToStr wrote a text StrToFloat does not read: " + text);
  }
  Require(FloatToStr(again, separator) == text, "FloatToStr of its own text read back differs");
  const double tolerance = std::fabs(value) * 1e-14;
  Require(std::fabs(again - value) <= tolerance || std::fabs(value) < DBL_MIN * 1e16,
          "FloatToStr moved a number by more than its 15-digit rounding");
}

void CheckText(std::string_view text, char separator) {
  double value = 0;
  try {
    value = StrToFloat(text, separator);
  } catch (const RunError&) {
    return;
  }
  Require(std::isfinite(value), "StrToFloat read a text as infinity or NaN");
  CheckFormatted(value, separator);
  if (SignificantDigits(text) <= 15 && std::fabs(value) >= DBL_MIN &&
      std::fabs(value) < kRoundsToInfinity) {
    Require(StrToFloat(FloatToStr(value, separator), separator) == value,
            "a text of 15 digits or fewer did not come back as the same double");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);

  try {
    const std::int32_t integer = StrToInt(text);
    Require(StrToInt(std::to_string(integer)) == integer,
            "an integer's text reads back differently");
    if (text.find('$') == std::string_view::npos) {
      for (char separator : {',', '.'}) {
        double number = 0;
        try {
          number = StrToFloat(text, separator);
        } catch (const RunError&) {
          Fail("a decimal integer text StrToInt reads is refused by StrToFloat");
        }
        Require(number == integer,
                "a decimal integer text reads as another number with StrToFloat");
      }
    }
  } catch (const RunError&) {
  }

  for (char separator : {',', '.'}) {
    CheckText(text, separator);
    if (size >= sizeof(double)) {
      double raw = 0;
      std::memcpy(&raw, data, sizeof raw);
      CheckFormatted(raw, separator);
    }
  }
  return 0;
}
