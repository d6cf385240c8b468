// The table store seen from its callers: what is written reads back as meant, at both
// dBase levels, and the row operations behave as the runs rely on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "dbase/Table.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Unprivileged.h"
#include "winrules/RegionalSettings.h"

namespace tto {
namespace {

using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Every store test runs with the regional settings the system is used with: the comma
// as decimal separator, Spanish date and time formats.
class SpanishRegionalSettings : public ::testing::Environment {
 public:
  // Registered as a global environment, this runs once before any test. The "2,5" read-back below
  // relies on the comma separator set here.
  void SetUp() override {
    RegionalSettings spanish;
    spanish.decimalSeparator = ',';
    spanish.shortDateFormat = "dd/MM/yyyy";
    spanish.longTimeFormat = "H:mm:ss";
    SetCurrentRegionalSettings(spanish);
  }
};
// Registering during static initialisation puts the settings in place before any test runs. gtest
// takes ownership of the environment object, and the pointer exists only so the call has somewhere
// to run.
[[maybe_unused]] ::testing::Environment* const kSpanish =
    ::testing::AddGlobalTestEnvironment(new SpanishRegionalSettings);

// Every kind of field; the long name makes the same schema a level-7 table.
std::vector<FieldDef> AllKinds(bool level7) {
  // Only the text fields carry a width; the other kinds pass 0. The checks below show Integer and
  // Float both stored as 'N' at level 4, but as 'I' and 'O' at level 7.
  return {{"COD", FieldKind::Text, 10},
          {"ACTIVO", FieldKind::Boolean, 0},
          {"NUM", FieldKind::Integer, 0},
          {"HORAS", FieldKind::Float, 0},
          {level7 ? "ABREV_GESTION" : "GESTION", FieldKind::Text, 20}};
}

// The parameter picks the level: false builds the level-4 schema and true the level-7 one.
class EveryLevel : public ::testing::TestWithParam<bool> {};

// The rows are written in one open and read back in a second one, so the values must survive the
// file and not only the buffer.
TEST_P(EveryLevel, EveryFieldKindReadsBackAsWritten) {
  const bool level7 = GetParam();
  const std::string longName = level7 ? "ABREV_GESTION" : "GESTION";
  ScratchFolder folder;
  CreateTable(folder.path(), "KINDS", AllKinds(level7));
  {
    Table table("KINDS");
    OpenTable open(table, folder.path());
    table.Append();
    // "\xE9" is a single byte above 127. It must come back as that same byte.
    table.SetText("COD", "Mat\xE9");
    table.SetBoolean("ACTIVO", true);
    // These are the ends of the range checked for both storage forms: the level-4 numeric text and
    // the level-7 integer. Both sign and digits must survive.
    table.SetInteger("NUM", -2147483647);
    // -0.125 is exact in binary, so the double comparison below does not depend on rounding.
    table.SetFloat("HORAS", -0.125);
    table.SetText(longName, "x");
    table.Post();
    table.Append();
    // COD is left unwritten on this row, so it must read back as empty text.
    table.SetBoolean("ACTIVO", false);
    table.SetInteger("NUM", 2147483647);
    table.SetFloat("HORAS", 2.5);
    table.Post();
    table.Append();  // a row whose fields are never written
    table.Post();
    // Closing before the second Table opens the same file matters, since a second opener is
    // refused while the first still holds the table.
    open.Close();
  }
  Table table("KINDS");
  OpenTable open(table, folder.path());
  const std::vector<FieldInfo> fields = table.Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].type, 'C');
  EXPECT_EQ(fields[1].type, 'L');
  EXPECT_EQ(fields[2].type, level7 ? 'I' : 'N');
  EXPECT_EQ(fields[3].type, level7 ? 'O' : 'N');
  EXPECT_EQ(fields[4].name, longName);
  EXPECT_EQ(table.RecordCount(), 3);

  table.First();
  EXPECT_EQ(table.Text("COD"), "Mat\xE9");
  // A Boolean read as text gives "True" or "False".
  EXPECT_EQ(table.Text("ACTIVO"), "True");
  EXPECT_EQ(table.Integer("NUM"), -2147483647);
  EXPECT_EQ(table.Text("NUM"), "-2147483647");
  EXPECT_DOUBLE_EQ(table.Float("HORAS"), -0.125);
  EXPECT_EQ(table.Text(longName), "x");
  table.Next();
  EXPECT_EQ(table.Text("COD"), "");
  EXPECT_EQ(table.Text("ACTIVO"), "False");
  EXPECT_EQ(table.Integer("NUM"), 2147483647);
  // Reading by position: index 3 is HORAS. Its text uses the comma from the regional settings, so
  // 2.5 reads as "2,5".
  EXPECT_EQ(table.Text(std::size_t{3}), "2,5");
  table.Next();
  // Fields that were never written, of every kind, are blank and read as empty text; the two
  // checks after the loop show they also read as zero through Integer and Float.
  for (const char* name : {"COD", "ACTIVO", "NUM", "HORAS"}) {
    EXPECT_TRUE(table.IsBlank(name)) << name;
    EXPECT_EQ(table.Text(name), "") << name;
  }
  EXPECT_EQ(table.Integer("NUM"), 0);
  EXPECT_EQ(table.Float("HORAS"), 0.0);
  // Next past the third and last row sets Eof.
  table.Next();
  EXPECT_TRUE(table.Eof());
}

// The name generator gives the instances the readable names Level4 and Level7.
INSTANTIATE_TEST_SUITE_P(Level4AndLevel7, EveryLevel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Level7" : "Level4"; });

// Each test gets a fresh two-column table, opened in its own scratch folder. folder is declared
// before table, so the table is destroyed first and releases its file before the folder goes.
class Written : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateTable(folder.path(), "CODES",
                {{"COD", FieldKind::Text, 4}, {"N", FieldKind::Integer, 0}});
    table.Open(folder.path());
  }
  // One full Append, Set, Post cycle, so each call adds exactly one posted row.
  void AppendRow(std::string_view code, int n) {
    table.Append();
    table.SetText("COD", code);
    table.SetInteger("N", n);
    table.Post();
  }
  ScratchFolder folder;
  Table table{"CODES"};
};

// COD is 4 wide, so "ABCDEFG" is cut to "ABCD" rather than refused. An empty text leaves the field
// blank.
TEST_F(Written, TextIsCutToTheFieldWidthAndEmptyTextIsBlank) {
  AppendRow("ABCDEFG", 1);
  AppendRow("", 2);
  table.First();
  EXPECT_EQ(table.Text("COD"), "ABCD");
  table.Next();
  EXPECT_TRUE(table.IsBlank("COD"));
}

TEST_F(Written, RowsComeBackInTheOrderTheyWereAppended) {
  // Codes run from 999 down while N runs up, so any ordering by COD would fail the check. The
  // reopen makes the rows come from the file.
  for (int i = 0; i < 1000; ++i) AppendRow(std::to_string(999 - i), i);
  table.Close();
  table.Open(folder.path());
  int expected = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    ASSERT_EQ(table.Integer("N"), expected);
    ASSERT_EQ(table.Text("COD"), std::to_string(999 - expected));
    ++expected;
  }
  EXPECT_EQ(expected, 1000);
}

// The cases pin the rules. Case must match. Trailing spaces in the search text are ignored ("AB  "
// finds row 2), but leading ones are not. Text longer than the field finds nothing, and so does
// empty text when no field is blank.
TEST_F(Written, LocateFindsTheFirstWholeCaseSensitiveMatch) {
  AppendRow("ab", 1);
  AppendRow("AB", 2);
  AppendRow("AB", 3);
  AppendRow("A", 4);
  struct Case {
    const char* text;
    // The expected row is identified by its N, which equals its 1-based append position.
    int row;  // 0: not found
  } cases[] = {{"AB", 2},   {"ab", 1},  {"A", 4}, {"Ab", 0},
               {"AB  ", 2}, {" AB", 0}, {"", 0},  {"ABCDE", 0}};
  for (const Case& c : cases) {
    table.First();
    table.Next();  // somewhere in the middle: Locate starts from the first row anyway
    table.Next();
    // "AB" is in rows 2 and 3; the first in file order must win.
    const bool found = table.Locate("COD", c.text);
    EXPECT_EQ(found, c.row != 0) << c.text;
    if (found) {
      EXPECT_EQ(table.Integer("N"), c.row) << c.text;
    }
  }
}

// Unlike the "" case above, here a blank field exists, and the empty text finds it.
TEST_F(Written, LocateOfAnEmptyTextFindsABlankField) {
  AppendRow("X", 1);
  AppendRow("", 2);
  ASSERT_TRUE(table.Locate("COD", ""));
  EXPECT_EQ(table.Integer("N"), 2);
}

// Row "55" is edited in the same open that appended it, changing N from 1 to 2. Row "30" is edited
// after a reopen, once it comes from the file. Both edits must persist.
TEST_F(Written, EditChangesAnAppendedRowBeforeAndAfterItReachesTheFile) {
  AppendRow("55", 1);
  AppendRow("30", 1);
  ASSERT_TRUE(table.Locate("COD", "55"));
  table.Edit();
  table.SetInteger("N", table.Integer("N") + 1);
  table.Post();
  table.Close();
  table.Open(folder.path());
  ASSERT_TRUE(table.Locate("COD", "30"));
  table.Edit();
  table.SetInteger("N", 7);
  table.Post();
  table.Close();
  table.Open(folder.path());
  table.First();
  EXPECT_EQ(table.Integer("N"), 2);
  table.Next();
  EXPECT_EQ(table.Integer("N"), 7);
}

// "B" was begun with Append but never posted. Close discards it, so only row "A" is counted.
TEST_F(Written, ARowNeverPostedIsDroppedOnClose) {
  AppendRow("A", 1);
  table.Append();
  table.SetText("COD", "B");
  table.Close();
  table.Open(folder.path());
  EXPECT_EQ(table.RecordCount(), 1);
}

// The error text must name both the missing field and the table.
TEST_F(Written, AFieldTheTableLacksIsAnErrorNamingFieldAndTable) {
  AppendRow("A", 1);
  const std::string error = ErrorOf([&] { (void)table.Text("NOPE"); });
  EXPECT_NE(error.find("NOPE"), std::string::npos) << error;
  EXPECT_NE(error.find("CODES"), std::string::npos) << error;
}

// While the first Table holds the file, the second is refused with the table name and full file
// path, and IsOpen stays false. Once the first closes, the same object opens.
TEST(TableLock, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  ScratchFolder folder;
  CreateTable(folder.path(), "PROFT", {{"ABREV", FieldKind::Text, 10}});
  Table first("PROFT");
  first.Open(folder.path());
  Table second("PROFT");
  const std::string error = ErrorOf([&] { second.Open(folder.path()); });
  // "\xE1" is a single byte of the program's 8-bit text, as the store puts it in the message.
  EXPECT_EQ(error, "La tabla PROFT (" + (folder / "PROFT.DBF").string() +
                       ") est\xE1 en uso por otro programa");
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  second.Open(folder.path());
  EXPECT_TRUE(second.IsOpen());
}

// The first Table is destroyed at the end of the block without Close. Its destructor must release
// the lock, or the second Open would be refused.
TEST(TableLock, ATableGoingAwayReleasesItsLock) {
  ScratchFolder folder;
  CreateTable(folder.path(), "PROFT", {{"ABREV", FieldKind::Text, 10}});
  {
    Table first("PROFT");
    first.Open(folder.path());
  }
  Table second("PROFT");
  second.Open(folder.path());
  EXPECT_TRUE(second.IsOpen());
}

// The file's name is matched ignoring case, and Path reports the name as it exists on disk.
TEST(TableFiles, TablesAreFoundWhateverTheCaseOfTheirFileName) {
  ScratchFolder folder;
  CreateTable(folder.path(), "SOLUC", {{"ASIG", FieldKind::Text, 10}});
  std::filesystem::rename(folder / "SOLUC.DBF", folder / "soluc.dbf");
  EXPECT_EQ(FindFileIgnoringCase(folder.path(), "SOLUC.DBF"), folder / "soluc.dbf");
  Table table("SOLUC");
  table.Open(folder.path());
  EXPECT_EQ(table.Path(), folder / "soluc.dbf");
}

// Leftover files of the same table in any case, index included, are removed. Only the upper-case
// DBF and MDX remain, the MDX coming from the index definition passed as the third argument.
TEST(TableFiles, RebuildDeletesEveryCaseVariantAndWritesUpperCaseNames) {
  ScratchFolder folder;
  folder.Write("countses.dbf", "old");
  folder.Write("CountSes.Mdx", "old");
  CreateTable(folder.path(), "COUNTSES",
              {{"DURACION", FieldKind::Text, 10}, {"NSES", FieldKind::Integer, 0}},
              {{"NSES", "NSES"}});
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"COUNTSES.DBF", "COUNTSES.MDX"}));
}

// While the table is held open, CreateTable fails with the in-use message and leaves the data file
// byte for byte. Once released, the rebuild replaces it, and the empty table differs from the one
// holding KEEP.
TEST(TableFiles, AHeldTableIsNeitherDeletedNorRecreated) {
  ScratchFolder folder;
  const std::vector<FieldDef> schema = {{"ABREV", FieldKind::Text, 10}};
  CreateTable(folder.path(), "PROFT", schema);
  {
    Table table("PROFT");
    OpenTable open(table, folder.path());
    table.Append();
    table.SetText("ABREV", "KEEP");
    table.Post();
  }
  const std::string before = ReadFileBytes(folder / "PROFT.DBF");
  Table holder("PROFT");
  holder.Open(folder.path());
  const std::string error = ErrorOf([&] { CreateTable(folder.path(), "PROFT", schema); });
  EXPECT_NE(error.find("en uso por otro programa"), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(folder / "PROFT.DBF"), before);
  holder.Close();
  CreateTable(folder.path(), "PROFT", schema);
  EXPECT_NE(ReadFileBytes(folder / "PROFT.DBF"), before);
}

// The error for a folder that does not exist must contain that folder's path.
TEST(TableFiles, CreatingInAMissingFolderNamesTheFolder) {
  ScratchFolder folder;
  const std::string error = ErrorOf([&] {
    CreateTable(folder / "nope", "PROFT", {{"ABREV", FieldKind::Text, 10}});
  });
  EXPECT_NE(error.find((folder / "nope").string()), std::string::npos) << error;
}

// Run unprivileged because a privileged user can write the index despite its permission bits.
// Append must fail with a read-only message, and Close must then leave both files unchanged.
TEST(TableFiles, ATableWhoseIndexIsReadOnlyRefusesChangesAndKeepsItsFiles) {
  EXPECT_TRUE(testing::PassesAsUnprivilegedUser([] {
    ScratchFolder folder;
    CreateTable(folder.path(), "COUNTSES",
                {{"DURACION", FieldKind::Text, 10}, {"NSES", FieldKind::Integer, 0}},
                {{"NSES", "NSES"}});
    // The index stays readable, so Open succeeds, but it can no longer be written.
    std::filesystem::permissions(folder / "COUNTSES.MDX", std::filesystem::perms::owner_read);
    const std::string dataBefore = ReadFileBytes(folder / "COUNTSES.DBF");
    const std::string indexBefore = ReadFileBytes(folder / "COUNTSES.MDX");
    Table table("COUNTSES");
    table.Open(folder.path());
    const std::string error = ErrorOf([&] { table.Append(); });
    EXPECT_NE(error.find("solo lectura"), std::string::npos) << error;
    table.Close();
    EXPECT_EQ(ReadFileBytes(folder / "COUNTSES.DBF"), dataBefore);
    EXPECT_EQ(ReadFileBytes(folder / "COUNTSES.MDX"), indexBefore);
  }));
}

// The long field name makes this a level-7 schema, and an index on it is refused. The error names
// the table and the level, and no DBF is left behind.
TEST(TableSchema, IndexDefinitionsOnALevel7TableAreRefused) {
  ScratchFolder folder;
  const std::string error = ErrorOf([&] {
    CreateTable(folder.path(), "AULAT",
                {{"ABREV_GESTION", FieldKind::Text, 10}, {"N", FieldKind::Integer, 0}},
                {{"N", "N"}});
  });
  EXPECT_NE(error.find("AULAT"), std::string::npos) << error;
  EXPECT_NE(error.find("nivel 7"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder / "AULAT.DBF"));
}

}  // namespace
}  // namespace tto
