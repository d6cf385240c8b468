#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/ExchangeFolder.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeHome.h"
#include "wine/ExchangeLookup.h"
#include "wine/ExchangeMemory.h"

namespace tto {
namespace {

using testing::FakeHome;

ExchangeLookup LookUp(const std::optional<std::filesystem::path>& option = std::nullopt) {
  return LookUpExchange(option, UserFolders::Current());
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Each kind of prefix, found where its maker keeps it, as the one that holds C:\ZTEMP
// (in whatever case), beside prefixes of other kinds that hold none.
TEST(ExchangeSearch, TheOnePrefixWithZtempIsFoundWhereverItsMakerKeepsIt) {
  struct Case {
    const char* title;
    // Makes the prefix in the home and answers its exchange folder.
    std::function<std::filesystem::path(FakeHome&)> make;
  };
  const Case cases[] = {
      {"Wine \xAB.wine\xBB", [](FakeHome& home) { return home.MakePrefix(home / ".wine"); }},
      {"Bottles \xABVelmora\xBB",
       [](FakeHome& home) {
         return home.MakePrefix(home / ".local/share/bottles/bottles/Velmora", "ztemp");
       }},
      {"Bottles \xABVelmora\xBB",
       [](FakeHome& home) {
         // Bottles follows XDG_DATA_HOME.
         home.Set("XDG_DATA_HOME", (home / "datos").string());
         return home.MakePrefix(home / "datos/bottles/bottles/Velmora");
       }},
      {"Bottles (Flatpak) \xABHorarios\xBB",
       [](FakeHome& home) {
         return home.MakePrefix(
             home / ".var/app/com.usebottles.bottles/data/bottles/bottles/Horarios", "ZTemp");
       }},
      {"PlayOnLinux \xABvelmora\xBB",
       [](FakeHome& home) { return home.MakePrefix(home / ".PlayOnLinux/wineprefix/velmora"); }},
      {"Lutris \xABvelmora\xBB",
       [](FakeHome& home) {
         WriteText(home / ".config/lutris/games/velmora-1700000000.yml",
                   "game:\n  exe: x.exe\n  prefix: ~/Juegos/velmora\nwine: {}\n");
         return home.MakePrefix(home / "Juegos/velmora");
       }},
      {"Lutris \xABvelmora\xBB",
       [](FakeHome& home) {
         // Older Lutris keeps its games in the data folder, and XDG_CONFIG_HOME moves the other.
         home.Set("XDG_CONFIG_HOME", (home / "conf").string());
         WriteText(home / ".local/share/lutris/games/velmora.yaml",
                   "wine:\n  prefix: " + (home / "otros/velmora").string() + "\n");
         return home.MakePrefix(home / "otros/velmora", "zTEMP");
       }},
      {"Lutris \xABvelmora\xBB",
       [](FakeHome& home) {
         // Lutris' Flatpak keeps its game files in its sandbox folder.
         WriteText(home / ".var/app/net.lutris.Lutris/config/lutris/games/velmora.yml",
                   "game:\n  prefix: " + (home / "Games/velmora").string() + "\n");
         return home.MakePrefix(home / "Games/velmora");
       }},
      {"CrossOver \xABVelmora\xBB",
       [](FakeHome& home) { return home.MakePrefix(home / ".cxoffice/Velmora"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FakeHome home;
    // Prefixes without C:\ZTEMP, and a folder that is no prefix, are no candidates.
    home.MakePrefix(home / ".PlayOnLinux/wineprefix/Office", "");
    home.MakePrefix(home / ".cxoffice/Juegos", "");
    std::filesystem::create_directories(home / ".cxoffice/vacia/ZTEMP");
    const std::filesystem::path expected = c.make(home);

    const ExchangeLookup lookup = LookUp();
    ASSERT_TRUE(lookup.folder.has_value());
    EXPECT_EQ(*lookup.folder, expected);
    EXPECT_EQ(lookup.rule, ExchangeRule::OnlyOne);
    ASSERT_EQ(lookup.search->found.size(), 1u);
    EXPECT_EQ(PrefixTitle(lookup.search->found[0].prefix), c.title);
    EXPECT_EQ(DecidedExchange(lookup, "").Resolve(), expected);
  }
}

TEST(ExchangeSearch, NoneFoundNamesEveryPlaceLookedInAndThePrefixesWithoutZtemp) {
  FakeHome home;
  home.MakePrefix(home / ".local/share/bottles/bottles/Office", "");
  // A ZTEMP that is a file is no folder.
  const std::filesystem::path wine = home / ".wine";
  home.MakePrefix(wine, "");
  std::ofstream(wine / "drive_c/ZTEMP") << "no folder";
  // Nor is a prefix that lost its drive C:.
  std::filesystem::create_directories(home / ".cxoffice/Roto/dosdevices");
  const std::string h = home.path().string();

  const ExchangeLookup lookup = LookUp();
  EXPECT_FALSE(lookup.folder.has_value());
  const std::string expected =
      "No existe la carpeta de intercambio C:\\ZTEMP en ning\xFAn prefijo de Wine conocido. "
      "Se ha buscado en:\r\n"
      "  " +
      h +
      "/.wine\r\n"
      "  " +
      h +
      "/.local/share/bottles/bottles/*\r\n"
      "  " +
      h +
      "/.var/app/com.usebottles.bottles/data/bottles/bottles/*\r\n"
      "  " +
      h +
      "/.PlayOnLinux/wineprefix/*\r\n"
      "  " +
      h +
      "/.config/lutris/games/*.yml\r\n"
      "  " +
      h +
      "/.local/share/lutris/games/*.yml\r\n"
      "  " +
      h +
      "/.var/app/net.lutris.Lutris/config/lutris/games/*.yml\r\n"
      "  " +
      h +
      "/.var/app/net.lutris.Lutris/data/lutris/games/*.yml\r\n"
      "  " +
      h +
      "/.cxoffice/*\r\n"
      "Prefijos de Wine sin C:\\ZTEMP:\r\n"
      "  Wine \xAB.wine\xBB: " +
      h +
      "/.wine\r\n"
      "  Bottles \xABOffice\xBB: " +
      h +
      "/.local/share/bottles/bottles/Office\r\n"
      "Elija otra.";
  EXPECT_EQ(UndecidedText(lookup, "Elija otra."), expected);

  // The run meets it as its error.
  const ExchangeFolder folder = DecidedExchange(lookup, "Elija otra.");
  EXPECT_EQ(testing::ErrorOf([&] { folder.Resolve(); }), expected);
  EXPECT_FALSE(folder.HasFile("SOLUC.DBF"));
}

TEST(ExchangeSearch, SeveralFoundAreNamedWithTheDateOfTheirNewestTable) {
  FakeHome home;
  const std::filesystem::path first = home.MakePrefix(home / ".wine");
  const std::filesystem::path bottle = home / ".local/share/bottles/bottles/Velmora";
  const std::filesystem::path second = home.MakePrefix(bottle, "ztemp");
  // 2026-03-02 10:00:00 and 2026-03-05 11:30:00 UTC; the newest .DBF counts, any case.
  home.PutTable(second, "PROFT.DBF", 1772445600);
  home.PutTable(second, "soluc.dbf", 1772710200);
  home.PutTable(second, "NOTAS.TXT", 1800000000);
  // A prefix reached twice (a Lutris game in the bottle) is listed once, as first found.
  WriteText(home / ".config/lutris/games/v.yml", "game:\n  prefix: " + bottle.string() + "\n");

  const ExchangeLookup lookup = LookUp();
  EXPECT_FALSE(lookup.folder.has_value());
  ASSERT_EQ(lookup.search->found.size(), 2u);
  EXPECT_EQ(lookup.search->found[1].newestTable, 1772710200);
  const std::string text = UndecidedText(lookup, "Diga cu\xE1l.");
  EXPECT_EQ(text.rfind("Hay varias carpetas de intercambio C:\\ZTEMP, una en cada prefijo de "
                       "Wine:\r\n  Wine \xAB.wine\xBB, sin tablas: " +
                           first.string() + "\r\n  Bottles \xABVelmora\xBB, tablas del ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(": " + second.string() + "\r\nDiga cu\xE1l."), std::string::npos) << text;
  EXPECT_NE(text.find("/03/2026 "), std::string::npos) << text;
}

// --exchange, then WINEPREFIX, then the folder chosen before, then the search: each rule
// holds against all those after it.
TEST(ExchangeOrder, EachRuleHoldsAgainstThoseAfterIt) {
  FakeHome home;
  const std::filesystem::path searched = home.MakePrefix(home / ".wine");
  const std::filesystem::path remembered = home.MakePrefix(home / "elegido", "ztemp");
  const std::filesystem::path variable = home.MakePrefix(home / "variable");
  const std::filesystem::path option = home / "opcion";

  EXPECT_EQ(LookUp().folder, searched);
  EXPECT_EQ(LookUp().rule, ExchangeRule::OnlyOne);

  RememberExchange(UserFolders::Current(), remembered);
  EXPECT_EQ(LookUp().folder, remembered);
  EXPECT_EQ(LookUp().rule, ExchangeRule::Remembered);
  EXPECT_FALSE(LookUp().search.has_value());

  home.Set("WINEPREFIX", (home / "variable").string());
  EXPECT_EQ(LookUp().folder, variable);
  EXPECT_EQ(LookUp().rule, ExchangeRule::WinePrefix);

  // --exchange names its folder as given, missing or not.
  EXPECT_EQ(LookUp(option).folder, option);
  EXPECT_EQ(LookUp(option).rule, ExchangeRule::Option);
}

TEST(ExchangeOrder, TheRememberedChoiceSurvivesARestartAndAGoneOneIsPassedOver) {
  FakeHome home;
  const std::filesystem::path chosen = home.MakePrefix(home / ".cxoffice/B");
  home.MakePrefix(home / ".cxoffice/A");
  RememberExchange(UserFolders::Current(), chosen);
  EXPECT_EQ(testing::ReadFileBytes(home / ".config/transtarvosordalis/exchange.conf"),
            "[ExchangeFolder]\nFolder=" + chosen.string() + "\n");

  // What another start reads: the file alone.
  EXPECT_EQ(RememberedExchange(UserFolders::Current()), chosen);
  EXPECT_EQ(LookUp().rule, ExchangeRule::Remembered);

  std::filesystem::remove_all(home / ".cxoffice/B");
  const ExchangeLookup lookup = LookUp();
  EXPECT_EQ(lookup.forgotten, chosen);
  EXPECT_EQ(lookup.folder, home / ".cxoffice/A/dosdevices/c:/ZTEMP");
  EXPECT_EQ(lookup.rule, ExchangeRule::OnlyOne);
}

TEST(ExchangeMemory, AFileItCannotReadOrWriteIsNoChoiceOrAClearError) {
  FakeHome home;
  // Hand-edited: CR LF, other groups, a relative folder ignored.
  WriteText(home / ".config/transtarvosordalis/exchange.conf",
            "[Otro]\r\nFolder=/no\r\n[ExchangeFolder]\r\nFolder=relativa\r\n");
  EXPECT_EQ(RememberedExchange(UserFolders::Current()), std::nullopt);
  WriteText(home / ".config/transtarvosordalis/exchange.conf",
            "[Otro]\r\nFolder=/no\r\n[ExchangeFolder]\r\nFolder=/si\r\n");
  EXPECT_EQ(RememberedExchange(UserFolders::Current()), std::filesystem::path("/si"));
  // The root of the system, or a name with a zero byte or other control character, is no
  // exchange folder: passed over when read, refused when chosen.
  for (const std::string& folder : {std::string("/"), std::string("/some/dir\0/y", 12),
                                    std::string("/a\x1B[2J"), std::string("/a\tb")}) {
    SCOPED_TRACE(folder);
    WriteText(home / ".config/transtarvosordalis/exchange.conf",
              "[ExchangeFolder]\nFolder=" + folder + "\n");
    EXPECT_EQ(RememberedExchange(UserFolders::Current()), std::nullopt);
    const std::string refused =
        testing::ErrorOf([&] { RememberExchange(UserFolders::Current(), folder); });
    EXPECT_EQ(refused.rfind("No se puede recordar la carpeta de intercambio ", 0), 0u) << refused;
  }

  // A configuration folder that is a file cannot take the file, root or not.
  home.Set("XDG_CONFIG_HOME", (home / "conf").string());
  std::ofstream(home / "conf") << "a file";
  EXPECT_EQ(RememberedExchange(UserFolders::Current()), std::nullopt);
  const std::string error =
      testing::ErrorOf([&] { RememberExchange(UserFolders::Current(), "/x/ZTEMP"); });
  EXPECT_EQ(error.rfind("No se puede recordar la carpeta de intercambio en " +
                            (home / "conf/transtarvosordalis/exchange.conf").string() + ": ",
                        0),
            0u)
      << error;
}

TEST(ExchangeFolder, AMissingFolderNamesBothPathsAndTheRuleThatChoseIt) {
  FakeHome home;
  home.Set("WINEPREFIX", (home / "prefijo").string());
  home.MakePrefix(home / "prefijo", "");
  const std::string missing = (home / "prefijo/dosdevices/c:/ZTEMP").string();
  EXPECT_EQ(testing::ErrorOf([] { DecidedExchange(LookUp(), "").Resolve(); }),
            "No existe la carpeta de intercambio C:\\ZTEMP (" + missing +
                ")\r\nLa carpeta la indica la variable WINEPREFIX.");
  // The person's own --exchange needs no explanation.
  EXPECT_EQ(testing::ErrorOf([&] { ExchangeFolder(home / "nada").Resolve(); }),
            "No existe la carpeta de intercambio C:\\ZTEMP (" + (home / "nada").string() + ")");
  // A prefix's ZTEMP made afterwards in another case is found all the same.
  std::filesystem::create_directories(home / "prefijo/drive_c/Ztemp");
  EXPECT_EQ(DecidedExchange(LookUp(), "").Resolve(), home / "prefijo/dosdevices/c:/Ztemp");
}

// Hosted, the folder is the prefix Velmora runs in: nothing is searched, and nothing
// remembered counts.
TEST(ExchangeOrder, HostedNothingIsSearched) {
  FakeHome home;
  home.MakePrefix(home / ".cxoffice/Velmora");
  RememberExchange(UserFolders::Current(), home / ".cxoffice/Velmora/drive_c/ZTEMP");
  const std::filesystem::path bridge = home / "puente";

  ExchangeLookup lookup = HostedExchange(bridge, UserFolders::Current());
  EXPECT_EQ(lookup.folder, bridge);
  EXPECT_EQ(lookup.rule, ExchangeRule::Bridge);

  home.Set("WINEPREFIX", (home / "variable").string());
  lookup = HostedExchange(std::nullopt, UserFolders::Current());
  EXPECT_EQ(lookup.folder, home / "variable/dosdevices/c:/ZTEMP");
  EXPECT_EQ(lookup.rule, ExchangeRule::WinePrefix);

  home.Unset("WINEPREFIX");
  lookup = HostedExchange(std::nullopt, UserFolders::Current());
  EXPECT_EQ(lookup.folder, home / ".wine/dosdevices/c:/ZTEMP");
  EXPECT_EQ(lookup.rule, ExchangeRule::WineDefault);
  EXPECT_FALSE(lookup.search.has_value());
}

}  // namespace
}  // namespace tto
