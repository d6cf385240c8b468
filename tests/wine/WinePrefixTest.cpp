#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ErrorText.h"
#include "tests/support/FakeHome.h"
#include "wine/WinePrefix.h"

namespace tto {
namespace {

using testing::ErrorOf;
using testing::FakeHome;

// Drive C: makes a prefix, as Wine maps it or as the folder it made for it; the other
// drives are only their dosdevices links.
TEST(WinePrefix, DriveCMakesAPrefixAndEachDriveIsItsDosdevicesLink) {
  FakeHome home;
  home.MakePrefix(home / "mapeado", "");
  std::filesystem::create_directories(home / "propio/drive_c");
  std::filesystem::create_directories(home / "roto/dosdevices");  // no drive C: at all
  std::filesystem::create_directories(home / "datos");
  std::filesystem::create_directory_symlink(home / "datos", home / "mapeado/dosdevices/d:");

  EXPECT_TRUE(IsWinePrefix(home / "mapeado"));
  EXPECT_TRUE(IsWinePrefix(home / "propio"));
  EXPECT_FALSE(IsWinePrefix(home / "roto"));
  EXPECT_FALSE(IsWinePrefix(home / "nada"));

  EXPECT_EQ(PrefixDrive(home / "mapeado", 'C'), home / "mapeado/dosdevices/c:");
  EXPECT_EQ(PrefixDrive(home / "propio", 'c'), home / "propio/drive_c");
  EXPECT_EQ(PrefixDrive(home / "mapeado", 'd'), home / "mapeado/dosdevices/d:");
  EXPECT_EQ(PrefixDrive(home / "mapeado", 'E'), std::filesystem::path());
}

TEST(WinePrefix, TheVariableNamesThePrefixElseWineUsesTheHomesWine) {
  FakeHome home;
  EXPECT_EQ(PrefixVariable(), std::nullopt);
  home.Set("WINEPREFIX", "");
  EXPECT_EQ(PrefixVariable(), std::nullopt);
  home.Set("WINEPREFIX", "/opt/velmora");
  EXPECT_EQ(PrefixVariable(), std::filesystem::path("/opt/velmora"));
  EXPECT_EQ(DefaultPrefix(UserFolders::Current()), home / ".wine");
}

// The architecture is the registry's #arch line; a prefix without one is 32-bit; one
// without a registry, or with an unknown architecture, is said to be so.
TEST(WinePrefix, BitsAreTheRegistrysArchitecture) {
  FakeHome home;
  struct Case {
    const char* registry;  // nullptr: no system.reg
    int bits;              // 0: the error below
    const char* error;
  };
  const Case cases[] = {
      {"WINE REGISTRY Version 2\n;; All keys\n\n#arch=win64\n", 64, ""},
      {"WINE REGISTRY Version 2\n#arch=win32\n\n[Software] 1\n", 32, ""},
      {"WINE REGISTRY Version 2\n\n[Software] 1\n", 32, ""},
      {"WINE REGISTRY Version 2\n#arch=arm64\n", 0, "Arquitectura desconocida 'arm64' en "},
      {nullptr, 0, " no tiene system.reg, que dice su arquitectura"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path prefix = home / "p";
    std::filesystem::remove_all(prefix);
    home.MakePrefix(prefix, "");
    if (c.registry != nullptr) std::ofstream(prefix / "system.reg") << c.registry;
    if (c.bits != 0) {
      EXPECT_EQ(PrefixBits(prefix), c.bits) << c.registry;
    } else {
      EXPECT_NE(ErrorOf([&] { PrefixBits(prefix); }).find(c.error), std::string::npos)
          << ErrorOf([&] { PrefixBits(prefix); });
    }
  }
}

}  // namespace
}  // namespace tto
