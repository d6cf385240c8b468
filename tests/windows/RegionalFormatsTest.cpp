#include "os/RegionalFormats.h"

#include <gtest/gtest.h>

#include <string>

#include "os/windows/Win32.h"

namespace tto::os {
namespace {

// The regional settings of the user's locale. The Windows build's tests run under Wine
// with the Spanish locale (tests/windows/CMakeLists.txt), whose short date Wine 8 has as
// d/M/yyyy where Windows has dd/MM/yyyy.
TEST(RegionalFormats, AreTheUsersRegionalSettings) {
  struct Known {
    const wchar_t* locale;
    char decimal;
    std::vector<std::string> shortDates;
    std::string longTime;
  };
  const Known known[] = {
      {L"es-ES", ',', {"dd/MM/yyyy", "d/M/yyyy"}, "H:mm:ss"},
      {L"en-US", '.', {"M/d/yyyy"}, "h:mm:ss tt"},
  };
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  ASSERT_GT(::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
  const RegionalFormats formats = UserRegionalFormats();
  for (const Known& k : known) {
    if (std::wstring_view(name) != k.locale) continue;
    EXPECT_EQ(formats.decimalSeparator, k.decimal);
    ASSERT_TRUE(formats.shortDatePattern);
    EXPECT_NE(std::find(k.shortDates.begin(), k.shortDates.end(), *formats.shortDatePattern),
              k.shortDates.end())
        << *formats.shortDatePattern;
    EXPECT_EQ(formats.longTimePattern, k.longTime);
    return;
  }
  ADD_FAILURE() << "a locale whose settings this test does not know";
}

}  // namespace
}  // namespace tto::os
