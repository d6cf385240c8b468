// What a run killed while it put a rebuilt table in place leaves beside the tables, and
// what the next run makes of it. The folders are laid out by hand, as the kill leaves them.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dbase/Table.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

using Files = std::map<std::string, std::string>;

// A rebuilt table goes in place index first: the old index is kept under a second name
// (".A.MDX.~tto42k") until the table (".A.DBF.~tto42") follows it. Killed in between, the
// old table still stands, so the old index goes back beside it; killed after the table
// followed, the new pair is whole and the kept index goes.
TEST(Leftovers, AKeptIndexGoesBackBesideItsTableOrAway) {
  struct Case {
    const char* name;
    Files left;
    Files expected;
  };
  const Case cases[] = {
      {"killed before the table's rename",
       {{"A.DBF", "old table"},
        {"A.MDX", "new index"},
        {".A.MDX.~tto42k", "old index"},
        {".A.DBF.~tto42", "new table"}},
       {{"A.DBF", "old table"}, {"A.MDX", "old index"}}},
      {"killed after the table's rename",
       {{"A.DBF", "new table"}, {"A.MDX", "new index"}, {".A.MDX.~tto42k", "old index"}},
       {{"A.DBF", "new table"}, {"A.MDX", "new index"}}},
      {"another table's leftovers stay apart",
       {{"A.DBF", "old table"},
        {"A.MDX", "new index"},
        {".A.MDX.~tto42k", "old index"},
        {".A.DBF.~tto42", "new table"},
        {"B.DBF", "new B"},
        {"B.MDX", "new B index"},
        {".B.MDX.~tto7k", "old B index"}},
       {{"A.DBF", "old table"},
        {"A.MDX", "old index"},
        {"B.DBF", "new B"},
        {"B.MDX", "new B index"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    for (const auto& [name, bytes] : c.left) folder.Write(name, bytes);
    RemoveLeftoverTemporaries(folder.path());
    EXPECT_EQ(FolderSnapshot(folder.path()), c.expected);
  }
}

}  // namespace
}  // namespace tto::testing
