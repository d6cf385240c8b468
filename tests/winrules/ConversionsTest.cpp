#include "winrules/Conversions.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/RunError.h"
#include "winrules/RegionalSettings.h"

namespace tto {
namespace {

// The error text, or nothing when the conversion succeeded.
template <typename Convert>
std::optional<std::string> ErrorOf(Convert convert) {
  try {
    convert();
  } catch (const RunError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

struct IntCase {
  const char* text;
  std::int32_t value;
};

TEST(StrToInt, AcceptsWhatDelphiAccepts) {
  const IntCase cases[] = {
      {"0", 0},
      {"7", 7},
      {"0042", 42},  // leading zeros
      {"+15", 15},   // plus sign
      {"-15", -15},  // minus sign
      {"-0", 0},
      {"   12", 12},                     // leading blanks
      {"  -3", -3},                      // blanks, then the sign
      {"2147483647", 2147483647},        // largest
      {"-2147483648", -2147483647 - 1},  // smallest
      {"$1A2B", 0x1A2B},                 // hexadecimal, as start-up reads the handle
      {"$ff", 255},                      // hexadecimal digits in either case
      {"$00000000001", 1},               // leading zeros do not count towards the limit
      {"-$10", -16},                     // sign before the '$'
      {"  $7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},  // 32-bit pattern, as Delphi reads it
      {"$FFFFFFFF", -1},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToInt, RejectsEverythingElseWithTheSystemText) {
  const char* const cases[] = {
      "",             // empty
      " ",            // blanks only
      "12 ",          // trailing blank
      "1 2",          // inner blank
      "+",            // lone sign
      "-",            //
      "+-1",          // two signs
      "- 1",          // blank after the sign
      "$",            // '$' with nothing after it
      "$$1A",         // a second prefix
      "$0x1A",        // start-up's "$" before a parameter already carrying 0x
      "0x1A",         // C's prefix
      "$xyz",         // not hexadecimal digits
      "$1G",          //
      "12a",          // letters
      "abc",          //
      "1.5",          // fractions
      "1,5",          //
      "1e3",          // exponents
      "\t5",          // only blanks count as blanks
      "2147483648",   // beyond 32 bits
      "-2147483649",  //
      "99999999999999999999",
      "$100000000",  // nine significant hexadecimal digits
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorOf([&] { StrToInt(text); }),
              "'" + std::string(text) + "' no es un valor entero v\xE1lido");
  }
}

TEST(StrToInt, NulByteEndsNothing) {
  // A NUL byte is no digit and no end: the whole text must be the number.
  EXPECT_THROW(StrToInt(std::string("1\0"
                                    "2",
                                    3)),
               RunError);
  EXPECT_THROW(StrToFloat(std::string("1\0"
                                      "2",
                                      3),
                          ','),
               RunError);
}

struct FloatCase {
  const char* text;
  double value;
};

TEST(StrToFloat, AcceptsWhatDelphiAcceptsWithTheGivenSeparator) {
  const FloatCase cases[] = {
      {"0", 0},
      {"3", 3},
      {"3,5", 3.5},
      {"-3,5", -3.5},
      {"+3,5", 3.5},
      {"  3,5", 3.5},  // leading blanks
      {"3,5  ", 3.5},  // trailing blanks
      {" -0,25 ", -0.25},
      {"5,", 5},    // separator without decimals
      {",5", 0.5},  // separator without integer digits
      {"0001,5000", 1.5},
      {"1E3", 1000},  // exponent
      {"1e3", 1000},
      {"2,5E-2", 0.025},
      {"2,5e+2", 250},
      {",5E1", 5},
      {"1E-400", 0},  // below a double's range: zero
      {"1,7976931348623157E308", std::numeric_limits<double>::max()},
      {"-,5", -0.5},
      {"5,E2", 500},                      // exponent straight after the separator
      {"+1E+2", 100},                     // signs before the number and the exponent
      {"1E5  ", 1e5},                     // trailing blanks after the exponent
      {"00,00", 0},                       //
      {"1E0000000000000000000002", 100},  // leading zeros in the exponent
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(StrToFloat(c.text, ','), c.value);
  }
  EXPECT_DOUBLE_EQ(StrToFloat("3.5", '.'), 3.5);
  EXPECT_DOUBLE_EQ(StrToFloat(" .5e1 ", '.'), 5);
}

TEST(StrToFloat, RejectsEverythingElseWithTheSystemText) {
  const char* const cases[] = {
      "",         // empty
      "   ",      // blanks only
      ",",        // separator without digits
      "-",        // lone sign
      "+,",       //
      "3.5",      // the other separator
      "1,234,5",  // a second separator
      "1.234,5",  // thousands separator
      "3,5a",     // letters
      "a3",       //
      "3 ,5",     // inner blank
      "- 3",      // blank after the sign
      "1E",       // exponent without digits
      "1E+",      //
      "E5",       // exponent without a number
      "1E5,5",    // fraction in the exponent
      "INF",      // no special values
      "NAN",      //
      "$10",      // no hexadecimal
      "0x10",     //
      "\t3",      // only blanks count as blanks
      "1E400",    // beyond a double's range
      "-1E400",   //
      "inf",      // special values in any case
      "nan",      //
      "-INF",     //
      "Infinity",
      "0x1p3",  // hexadecimal with a binary exponent
      "1p3",    //
      "1E+-5",  // two signs in the exponent
      "+-1",    // two signs
      "--1",    //
      "1E5 5",  // inner blank after the exponent
      "1_000",  // digit separators
      "3\n",    // only blanks count as blanks, at the end too
      "3\r",    //
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorOf([&] { StrToFloat(text, ','); }),
              "'" + std::string(text) + "' no es un valor punto flotante v\xE1lido");
  }
  EXPECT_EQ(ErrorOf([] { StrToFloat("3,5", '.'); }),
            "'3,5' no es un valor punto flotante v\xE1lido");
}

// 2^1024 - 2^970 written out: halfway between the largest double and 2^1024, so it reads
// as infinity (ties go to the even neighbour).
constexpr const char* kHalfwayAboveLargest =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901"
    "79775872070963302864166928879109465555478519404026306574886715058206819089020007083836762"
    "73854845817711531764475730270069855571366959622842914819860834936475292719074168444365510"
    "704342711559699508093042880177904174497792";

// The double each text reads as, bit for bit: the sign of zero, the values next to both
// ends of a double's range, and the rounding of texts that hold more digits than a double.
TEST(StrToFloat, ReadsTheNearestDoubleBitForBit) {
  const double largest = std::numeric_limits<double>::max();
  const double smallest = std::numeric_limits<double>::denorm_min();
  const std::string zeros(400, '0');
  std::string belowHalfway = kHalfwayAboveLargest;
  belowHalfway.back() = '1';
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"0,1", 0.1},
      {"-0", -0.0},
      {"-0,0E5", -0.0},
      {"1E-400", 0.0},                        // too small: zero,
      {"-1E-400", -0.0},                      // with its sign
      {"2,4703282292062327E-324", 0.0},       // below half the smallest subnormal
      {"2,4703282292062328E-324", smallest},  // above it
      {"4,9406564584124654E-324", smallest},  //
      {"1E-310", 1e-310},                     // subnormal
      {"2,2250738585072011E-308", 2.2250738585072011e-308},
      {"1,7976931348623158E308", largest},       // rounds down to the largest
      {belowHalfway, largest},                   //
      {"9007199254740993", 9007199254740992.0},  // halfway: the even neighbour
      {"1,00000000000000011102230246251565404236316680908203125", 1.0},
      {"1,00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
      {"0E99999999999999999999", 0.0},  // zero whatever its exponent
      {"-0E99999999999999999999", -0.0},
      {"1E-99999999999999999999", 0.0},
      {"-1E-99999999999999999999", -0.0},
      {"0," + zeros + "1", 0.0},  // 1E-401
      {"0," + zeros + "1E402", 10.0},
      {"1" + zeros + "E-400", 1.0},
      {"1" + zeros + "E-800", 0.0},
      {"  -" + zeros + "0,0 ", -0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const double read = StrToFloat(c.text, ',');
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(c.value))
        << read << " instead of " << c.value;
  }
}

TEST(StrToFloat, RejectsWhatIsBeyondADoublesRange) {
  const std::string zeros(400, '0');
  const std::string cases[] = {
      "1,7976931348623159E308",  // rounds up beyond the largest
      kHalfwayAboveLargest,      // halfway rounds to the even neighbour: infinity
      "-" + std::string(kHalfwayAboveLargest),
      "1E309",
      "0,0001E313",
      "1000E306",
      "1E99999999999999999999",
      "-1E99999999999999999999",
      "1" + zeros,             // 1E400
      "1" + zeros + ",5",      //
      "0," + zeros + "1E800",  // 1E399
      "1" + zeros + "E-1",     // 1E399
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_EQ(ErrorOf([&] { StrToFloat(text, ','); }),
              "'" + text + "' no es un valor punto flotante v\xE1lido");
  }
}

TEST(StrToFloat, UsesTheRegionalSeparatorInForce) {
  const RegionalSettings saved = CurrentRegionalSettings();
  RegionalSettings settings;
  settings.decimalSeparator = '.';
  SetCurrentRegionalSettings(settings);
  EXPECT_DOUBLE_EQ(StrToFloat("2.25"), 2.25);
  EXPECT_THROW(StrToFloat("2,25"), RunError);
  settings.decimalSeparator = ',';
  SetCurrentRegionalSettings(settings);
  EXPECT_DOUBLE_EQ(StrToFloat("2,25"), 2.25);
  EXPECT_THROW(StrToFloat("2.25"), RunError);
  SetCurrentRegionalSettings(saved);
}

TEST(StrToFloat, DoesNotDependOnTheProcessLocale) {
  // The window sets the user's locale at start-up; reading must not change with it.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", ','), 1.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

struct FloatTextCase {
  double value;
  const char* text;
};

TEST(FloatToStr, WritesDelphisGeneralFormat) {
  const FloatTextCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {3, "3"},
      {-3, "-3"},
      {3.5, "3,5"},
      {-0.25, "-0,25"},
      {0.1 + 0.2, "0,3"},  // 15 significant digits hide the binary noise
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},        // rounded
      {100, "100"},                          // no trailing zeros lost in integers
      {123456789012345, "123456789012345"},  // 15 integer digits: still plain
      {1e15, "1E15"},                        // 16 integer digits: exponent form
      {1234567890123456, "1,23456789012346E15"},
      {1e20, "1E20"},
      {-2.5e300, "-2,5E300"},
      {0.0001, "0,0001"},  // smallest plain
      {0.00012, "0,00012"},
      {0.00001, "1E-5"},
      {1.5e-10, "1,5E-10"},
      {999999999999999.9, "1E15"},  // rounding carries into a new digit
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const FloatTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value, ','), c.text);
  }
  EXPECT_EQ(FloatToStr(3.5, '.'), "3.5");
  EXPECT_EQ(FloatToStr(1.5e-10, '.'), "1.5E-10");
}

TEST(FloatToStr, ReadsBackThroughStrToFloat) {
  const double values[] = {0.5, 1.75, 1234.5678, -98.25, 2e-7, 6.02e23};
  for (double value : values) {
    SCOPED_TRACE(value);
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(value, ','), ','), value);
  }
}

}  // namespace
}  // namespace tto
