#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ExchangeFolder.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeHome.h"

namespace tto {
namespace {

using testing::ErrorOf;
using testing::FakeHome;

// A folder nobody decided is an error, never a search: not even the one prefix with
// C:\ZTEMP in the person's home, nor the one WINEPREFIX names, is taken in its place.
TEST(ExchangeFolder, UndecidedIsAnErrorAndNothingIsLookedFor) {
  FakeHome home;
  home.MakePrefix(home / ".wine");
  home.MakePrefix(home / "prefijo");
  home.Set("WINEPREFIX", (home / "prefijo").string());

  const ExchangeFolder undecided;
  EXPECT_EQ(ErrorOf([&] { undecided.Resolve(); }),
            "No se ha elegido la carpeta de intercambio C:\\ZTEMP: no se sabe en qu\xE9 prefijo "
            "de Wine est\xE1n las tablas de Velmora.");
  EXPECT_FALSE(undecided.HasFile("SOLUC.DBF"));
  EXPECT_FALSE(undecided.Folder().has_value());

  // The front end's reason, when it gave one, is the error as it stands.
  const ExchangeFolder withReason = ExchangeFolder::Undecided("Hay varias.\r\nElija una.");
  EXPECT_EQ(ErrorOf([&] { withReason.Resolve(); }), "Hay varias.\r\nElija una.");
}

// A missing folder names both paths; the rule that chose it is named unless it was the
// person's own --exchange; a folder of a prefix found again in another case is the same.
TEST(ExchangeFolder, AMissingFolderNamesBothPathsAndTheRuleThatChoseIt) {
  FakeHome home;
  home.MakePrefix(home / "prefijo", "");
  const std::filesystem::path missing = home / "prefijo/dosdevices/c:/ZTEMP";
  const ExchangeFolder byVariable(missing, ExchangeRule::WinePrefix);
  EXPECT_EQ(ErrorOf([&] { byVariable.Resolve(); }),
            "No existe la carpeta de intercambio C:\\ZTEMP (" + missing.string() +
                ")\r\nLa carpeta la indica la variable WINEPREFIX.");
  const ExchangeFolder byOption(missing);
  EXPECT_EQ(ErrorOf([&] { byOption.Resolve(); }),
            "No existe la carpeta de intercambio C:\\ZTEMP (" + missing.string() + ")");

  std::filesystem::create_directories(home / "prefijo/drive_c/Ztemp");
  EXPECT_EQ(byVariable.Resolve(), home / "prefijo/dosdevices/c:/Ztemp");
  // The person's own folder is taken as written: no other case stands in for it.
  EXPECT_EQ(ErrorOf([&] { byOption.Resolve(); }),
            "No existe la carpeta de intercambio C:\\ZTEMP (" + missing.string() + ")");
}

}  // namespace
}  // namespace tto
