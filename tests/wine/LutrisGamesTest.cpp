/*
 * Checks LutrisPrefixes against a table of Lutris game files, each paired with the prefixes it
 * should yield. Only a prefix key one level under a top-level game or wine section counts, read
 * with YAML's quoting, comment and null rules; CR LF, tabs, blank lines and input that is not YAML
 * are covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine/LutrisGames.h"

namespace tto {
namespace {

TEST(LutrisGames, PrefixUnderGameOrWineIsReadAsYamlWritesIt) {
  struct Case {
    const char* name;
    std::string yaml;
    // Expected in the order the sections appear in the text, as in "both sections" giving /a then
    // /b; empty when no prefix counts.
    std::vector<std::string> prefixes;
  };
  // The last case builds its text with an explicit length of 6 so the leading zero byte is kept
  // rather than ending the string.
  const Case cases[] = {
      {"plain under game",
       "game:\n  exe: /j/drive_c/V/Velmora.exe\n  prefix: /home/ana/Juegos/velmora\nname: V\n",
       {"/home/ana/Juegos/velmora"}},
      {"under wine, CR LF, tabs after the colon", "wine:\r\n  prefix:\t/p/uno\r\n", {"/p/uno"}},
      {"single quoted with a doubled quote",
       "game:\n    prefix: '/p/it''s mine'\n",
       {"/p/it's mine"}},
      {"double quoted, escaped quote", "game:\n  prefix: \"/p/a \\\"b\\\" c\"\n", {"/p/a \"b\" c"}},
      {"comment after the value", "game:\n  prefix: ~/Games/v # the bottle\n", {"~/Games/v"}},
      {"a # inside the name is no comment", "game:\n  prefix: /p/v#2\n", {"/p/v#2"}},
      {"null and empty name none", "game:\n  prefix: ~\nwine:\n  prefix:\n", {}},
      {"both sections", "game:\n  prefix: /a\nwine:\n  prefix: /b\n", {"/a", "/b"}},
      {"other sections are not read",
       "system:\n  prefix: /no\nscript:\n  game:\n    prefix: /no\n",
       {}},
      {"deeper levels are not the section's", "game:\n  args: x\n  env:\n    prefix: /no\n", {}},
      {"a top-level prefix is no game's", "prefix: /no\n", {}},
      {"comments and blank lines between",
       "# made by Lutris\n\ngame:\n\n  # here\n  prefix: /p\n",
       {"/p"}},
      {"not YAML at all", std::string("\x00\xFF\n:::\n", 6), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole vectors are compared, so an extra, missing or misordered prefix fails the case.
    EXPECT_EQ(LutrisPrefixes(c.yaml), c.prefixes);
  }
}

}  // namespace
}  // namespace tto
