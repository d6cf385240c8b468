// Tables written by other programs, SOLUC first: every header level, every field type,
// deleted rows, blank numbers, and the conversions the return run relies on.

#include <gtest/gtest.h>

#include <tuple>

#include <functional>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "dbase/Table.h"
#include "tests/dbase/ForeignTable.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScratchFolder.h"
#include "winrules/RegionalSettings.h"

namespace tto {
namespace {

using testing::DoubleBytes;
using testing::ErrorOf;
using testing::ForeignTable;
using testing::LongBytes;
using testing::ScratchFolder;
using testing::TimestampBytes;

// Spanish settings for the duration of a test, whatever the machine's locale.
class SpanishSettings : public ::testing::Test {
 protected:
  // The current settings are saved before the Spanish ones are installed, so TearDown can restore
  // whatever the machine had.
  void SetUp() override {
    saved_ = CurrentRegionalSettings();
    RegionalSettings spanish;
    spanish.decimalSeparator = ',';
    spanish.shortDateFormat = "dd/MM/yyyy";
    spanish.longTimeFormat = "H:mm:ss";
    SetCurrentRegionalSettings(spanish);
  }
  void TearDown() override { SetCurrentRegionalSettings(saved_); }

  // Reads every non-deleted row as text, field by field, walking from First until Eof, so the
  // result shows exactly how each stored value is formatted under the current settings.
  std::vector<std::vector<std::string>> ReadAll(const std::string& name) {
    Table table(name);
    OpenTable open(table, folder.path());
    std::vector<std::vector<std::string>> rows;
    const std::size_t fields = table.Fields().size();
    for (table.First(); !table.Eof(); table.Next()) {
      std::vector<std::string> row;
      for (std::size_t i = 0; i < fields; ++i) row.push_back(table.Text(i));
      rows.push_back(row);
    }
    return rows;
  }

  ScratchFolder folder;

 private:
  RegionalSettings saved_;
};

// SOLUC as Velmora might write it at dBASE III/IV/5: numbers in N fields, a deleted row.
ForeignTable Soluc(std::uint8_t version, std::uint8_t languageDriver) {
  // Field widths add up to 10 + 10 + 2 + 5 + 3 × 10 = 57, so each record is 58 bytes with its
  // deleted flag.
  ForeignTable table(version, languageDriver);
  table.Field("ASIG", 'C', 10)
      .Field("TAREA", 'C', 10)
      .Field("DIA", 'N', 2)
      .Field("HORA", 'N', 5, 2)
      .Field("CODGRUPO", 'C', 10)
      .Field("PROF", 'C', 10)
      .Field("AULA", 'C', 10);
  // The second row is deleted and must disappear. The fourth leaves DIA and HORA all blanks, which
  // must read as empty text, zero and IsBlank.
  table.Row({"MA01", "CCM", " 1", " 3.00", "1A", "PRO", "A1"})
      .Row({"XX", "CCM", " 9", " 9.00", "1B", "", ""}, /*deleted=*/true)
      .Row({"GUA", "GUA", " 5", "11.50", "", "P\xC9R", ""})
      .Row({"LE01", "CCM", "  ", "     ", "1A", "", ""});
  return table;
}

// Each parameter is a (version byte, language driver byte) pair and is turned into a whole SOLUC
// file.
class SolucAtEveryLevel : public SpanishSettings,
                          public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SolucAtEveryLevel, DeletedRowsAreSkippedAndNumbersReadAsFloatToStrWrites) {
  const auto [version, driver] = GetParam();
  folder.Write(
      "SOLUC.DBF",
      Soluc(static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(driver)).Bytes());
  // The same rows are expected for every parameter, so neither the version nor the driver byte may
  // change how text bytes come back. " 3.00" loses its trailing zeros and "11.50" takes the
  // Spanish comma.
  EXPECT_EQ(ReadAll("SOLUC"),
            (std::vector<std::vector<std::string>>{{"MA01", "CCM", "1", "3", "1A", "PRO", "A1"},
                                                   {"GUA", "GUA", "5", "11,5", "", "P\xC9R", ""},
                                                   {"LE01", "CCM", "", "", "1A", "", ""}}));
  Table table("SOLUC");
  OpenTable open(table, folder.path());
  // The deleted row is not counted, so four stored rows give three.
  EXPECT_EQ(table.RecordCount(), 3);
  ASSERT_TRUE(table.Locate("ASIG", "GUA"));
  EXPECT_EQ(table.Integer("DIA"), 5);
  EXPECT_DOUBLE_EQ(table.Float("HORA"), 11.5);
  EXPECT_EQ(table.Integer("HORA"), 12);  // rounds, as a float field does
  EXPECT_FALSE(table.Locate("ASIG", "XX")) << "a deleted row is never found";
  ASSERT_TRUE(table.Locate("ASIG", "LE01"));
  // Blank numeric fields read as 0 and 0.0 instead of failing, while IsBlank still tells them
  // apart from a stored zero.
  EXPECT_EQ(table.Integer("DIA"), 0);
  EXPECT_EQ(table.Float("HORA"), 0.0);
  EXPECT_TRUE(table.IsBlank("DIA"));
}

// The versions 0x03, 0x8B and 0x83 all have 3 in their low three bits, so every case here takes
// the 32-byte header and descriptor layout rather than level 7.
INSTANTIATE_TEST_SUITE_P(
    Headers, SolucAtEveryLevel,
    ::testing::Values(std::pair{0x03, 0x00},    // dBASE III
                      std::pair{0x03, 0x58},    // dBASE IV / 5 for Windows, WEurope ANSI
                      std::pair{0x03, 0x1B},    // dBASE 5 for DOS
                      std::pair{0x8B, 0x57},    // dBASE IV with memo file
                      std::pair{0x83, 0x00}));  // dBASE III with memo file

TEST_F(SpanishSettings, Level7TablesReadEveryBinaryTypeAndSkipTheirPropertyArea) {
  // Version 0x04 selects level 7: a 68-byte fixed part, 48-byte descriptors with room for the
  // 16-character field name, and 40 property bytes. The header comes to 68 + 8 × 48 + 1 + 40 = 493
  // bytes.
  ForeignTable level7(0x04);
  level7.Field("ASIGNATURA_LARGA", 'C', 12)
      .Field("DIA", 'I', 4)
      .Field("HORA", 'O', 8)
      .Field("CONTADOR", '+', 4)
      .Field("CUANDO", '@', 8)
      .Field("ACTIVO", 'L', 1)
      .Field("FECHA", 'D', 8)
      .Field("PESO", 'F', 10, 3)
      .ExtraHeaderBytes(40);
  // Binary fields get their raw encodings. The all-zero bytes in the fourth row stand for empty I,
  // O and @ values, while CONTADOR always carries a number.
  level7
      .Row({"Matem\xE1ticas", LongBytes(25), DoubleBytes(2.5), LongBytes(1),
            TimestampBytes(2026, 11, 5, 10, 30, 0), "T", "20261105", "     2.500"})
      .Row({"borrada", LongBytes(1), DoubleBytes(1), LongBytes(2), std::string(8, '\0'), "F",
            "        ", "          "},
           /*deleted=*/true)
      .Row({"", LongBytes(-5), DoubleBytes(-0.125), LongBytes(3),
            TimestampBytes(2026, 1, 2, 0, 0, 0), "?", "        ", "    -1.000"})
      .Row({"nulos", std::string(4, '\0'), std::string(8, '\0'), LongBytes(4), std::string(8, '\0'),
            " ", "2026XX05", "          "});
  folder.Write("ASIGT.DBF", level7.Bytes());
  // The expected rows show how each type prints. A timestamp with a time prints date and H:mm:ss,
  // one at midnight prints only the date, L prints True for "T" and nothing for "?" or a blank,
  // and an unreadable date comes back as its stored text.
  EXPECT_EQ(
      ReadAll("ASIGT"),
      (std::vector<std::vector<std::string>>{
          {"Matem\xE1ticas", "25", "2,5", "1", "05/11/2026 10:30:00", "True", "05/11/2026", "2,5"},
          {"", "-5", "-0,125", "3", "02/01/2026", "", "", "-1"},
          {"nulos", "", "", "4", "", "", "2026XX05", ""}}));
  Table table("ASIGT");
  OpenTable open(table, folder.path());
  const std::vector<FieldInfo> fields = table.Fields();
  // The property area must have been skipped, or the field count and the last descriptor's type
  // and decimals would come out wrong.
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[0].name, "ASIGNATURA_LARGA");
  EXPECT_EQ(fields[7].type, 'F');
  EXPECT_EQ(fields[7].decimals, 3);
  ASSERT_TRUE(table.Locate("ASIGNATURA_LARGA", "nulos"));
  EXPECT_EQ(table.Integer("DIA"), 0);
  EXPECT_TRUE(table.IsBlank("DIA"));
  EXPECT_EQ(table.Float("HORA"), 0.0);
}

TEST_F(SpanishSettings, ReadingAsIntegerAndFloatFollowsTheFieldKind) {
  ForeignTable mixed(0x03, 0x58);
  mixed.Field("TEXTO", 'C', 8).Field("REAL", 'N', 8, 2).Field("LOGICO", 'L', 1);
  // The rows test text as integer and float, N values at exact halves, and logical bytes. The
  // fourth row is only read after the loop.
  mixed.Row({" 12 ", "    2.50", "T"})
      .Row({"3,75", "    3.50", "F"})
      .Row({"-2", "   -2.50", " "})
      .Row({"abc", "        ", "?"});
  folder.Write("MIXED.DBF", mixed.Bytes());
  Table table("MIXED");
  OpenTable open(table, folder.path());
  struct Expected {
    std::string integerOfText;  // value, or the error text
    double floatOfText;
    int integerOfReal;  // half to even, as Delphi's Round
  };
  // Worked rounding of REAL: 2.50 gives 2 and 3.50 gives 4 (both to the even neighbour), and -2.50
  // gives -2. " 12 " converts once its blanks are dropped, while "3,75" is a valid float but not
  // an integer.
  const std::vector<Expected> rows = {
      {"12", 12.0, 2}, {"'3,75' no es un valor entero v\xE1lido", 3.75, 4}, {"-2", -2.0, -2}};
  table.First();
  for (const Expected& expected : rows) {
    std::string integer;
    try {
      integer = std::to_string(table.Integer("TEXTO"));
    } catch (const RunError& error) {
      // Only the first line is compared, because the error goes on after a line break with where
      // it happened, as built in where below.
      integer = testing::FirstLine(error.what());
    }
    EXPECT_EQ(integer, expected.integerOfText);
    EXPECT_DOUBLE_EQ(table.Float("TEXTO"), expected.floatOfText);
    EXPECT_EQ(table.Integer("REAL"), expected.integerOfReal);
    // After three Next calls the cursor sits on the fourth row, which is the one the row number in
    // where refers to.
    table.Next();
  }
  // The system's text first, then the field, the table and the row.
  const std::string where =
      "\r\nEn el campo TEXTO de la tabla MIXED (" + table.Path().string() + "), fila 4.";
  EXPECT_EQ(ErrorOf([&] { (void)table.Integer("TEXTO"); }),
            "'abc' no es un valor entero v\xE1lido" + where);
  EXPECT_EQ(ErrorOf([&] { (void)table.Float("TEXTO"); }),
            "'abc' no es un valor punto flotante v\xE1lido" + where);
  // A '?' in a logical field reads as empty text.
  EXPECT_EQ(table.Text("LOGICO"), "");
}

TEST_F(SpanishSettings, ANumericFieldHoldingGarbageIsAnErrorNamingFieldAndTable) {
  ForeignTable bad(0x03, 0x58);
  // The value "1x2" fits the 3-byte N field, so the builder accepts it and the failure has to come
  // from reading it.
  bad.Field("DIA", 'N', 3).Row({"1x2"});
  folder.Write("SOLUC.DBF", bad.Bytes());
  Table table("SOLUC");
  OpenTable open(table, folder.path());
  const std::string error = ErrorOf([&] { (void)table.Integer("DIA"); });
  EXPECT_NE(error.find("DIA"), std::string::npos) << error;
  EXPECT_NE(error.find("SOLUC"), std::string::npos) << error;
  EXPECT_NE(error.find("1x2"), std::string::npos) << error;
}

// Velmora's SOLUC with DIA stored as a logical or a date: reading it as the number the
// return needs is an error naming the field, the table and the row, never a 0 that would
// silently drop the lesson from the result.
TEST_F(SpanishSettings, ANumberStoredAsLogicalOrDateIsAnErrorNamingFieldTableAndRow) {
  // Each case writes the same value to two rows, so the error can only name row 2 if it reports
  // the current row.
  for (const auto& [type, length, value] : {std::tuple{'L', 1, "T"}, {'D', 8, "20240902"}}) {
    SCOPED_TRACE(type);
    ForeignTable odd(0x03, 0x58);
    odd.Field("DIA", type, length).Row({value}).Row({value});
    folder.Write("SOLUC.DBF", odd.Bytes());
    Table table("SOLUC");
    OpenTable open(table, folder.path());
    // Moves to the second row before reading, so the expected "fila 2" depends on the cursor
    // position.
    table.Next();
    const std::string error = ErrorOf([&] { (void)table.Integer("DIA"); });
    EXPECT_NE(error.find("El campo DIA de la tabla SOLUC ("), std::string::npos) << error;
    EXPECT_NE(error.find("fila 2"), std::string::npos) << error;
    EXPECT_NE(error.find("no se puede leer como entero"), std::string::npos) << error;
  }
}

TEST_F(SpanishSettings, AForeignTableWithAnIndexWeCannotKeepIsReadButNotChanged) {
  ForeignTable indexed(0x03, 0x58);
  indexed.Field("ASIG", 'C', 10).Row({"MA01"});
  std::string bytes = indexed.Bytes();
  // Offset 28 is set after Bytes returns because the builder always writes that byte as zero.
  bytes[28] = 1;  // claims a production index that is not there
  folder.Write("SOLUC.DBF", bytes);
  Table table("SOLUC");
  OpenTable open(table, folder.path());
  table.First();
  EXPECT_EQ(table.Text("ASIG"), "MA01");
  // Reading succeeded above, but appending must fail with the missing index file named in the
  // error.
  const std::string error = ErrorOf([&] { table.Append(); });
  EXPECT_NE(error.find("SOLUC.MDX"), std::string::npos) << error;
}

// --- damaged headers ---------------------------------------------------------------------

ForeignTable Small() {
  // Two 8-byte records under a 97-byte header, so the file is 97 + 16 + 1 = 114 bytes with the
  // end-of-file byte.
  ForeignTable table(0x03, 0x58);
  table.Field("COD", 'C', 4).Field("N", 'N', 3).Row({"A", "  1"}).Row({"B", "  2"});
  return table;
}

// The name becomes the test name through the generator below. The bytes function builds the file
// when the test runs, and the file's error must contain the says text.
struct Damage {
  const char* name;
  std::function<std::string()> bytes;
  const char* says;
};

class DamagedHeader : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedHeader, OpeningNamesTheFileAndWhatIsWrong) {
  ScratchFolder folder;
  folder.Write("SOLUC.DBF", GetParam().bytes());
  // Opening twice in a fresh Table proves that a failed open left nothing behind to block the
  // second one.
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second proves no lock was left
    Table table("SOLUC");
    const std::string error = ErrorOf([&] { table.Open(folder.path()); });
    // The error must name the file by its full path as well as state what is wrong.
    EXPECT_NE(error.find((folder / "SOLUC.DBF").string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_FALSE(table.IsOpen());
  }
}

INSTANTIATE_TEST_SUITE_P(Lies, DamagedHeader,
                         ::testing::Values(Damage{"RecordCountBeyondTheEnd",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    // The header claims 10 records, but only 16 bytes of
                                                    // rows follow, enough for two.
                                                    t.recordCount = 10;
                                                    return t.Bytes();
                                                  },
                                                  "cuenta 10 registros"},
                                           Damage{"RecordCountBelowTheRowsHeld",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    t.recordCount = 0;
                                                    return t.Bytes();
                                                  },
                                                  "cuenta 0 registros, pero el archivo "
                                                  "contiene 2"},
                                           Damage{"RecordCountOneShortWithoutEndOfFile",
                                                  [] {
                                                    // With a count of 1 and no end byte, a second full
                                                    // row plus 4 trailing bytes lie past the counted
                                                    // rows. That is more than a record's worth, unlike
                                                    // the slack allowed in HeaderCount below.
                                                    ForeignTable t = Small();
                                                    t.recordCount = 1;
                                                    t.endOfFileMarker = false;
                                                    return t.Bytes() + "C  3";
                                                  },
                                                  "no termin\xF3 de guardarla"},
                                           Damage{"HeaderShorterThanItsFields",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    // A header length of 80 ends halfway through the
                                                    // second 32-byte descriptor.
                                                    t.headerLength = 32 + 32 + 16;
                                                    return t.Bytes();
                                                  },
                                                  "menor que su lista de campos"},
                                           Damage{"HeaderWithoutTerminator",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    // A header length of 96 ends just after the two
                                                    // descriptors and leaves out the 0x0D terminator at
                                                    // offset 96.
                                                    t.headerLength = 32 + 64;
                                                    return t.Bytes();
                                                  },
                                                  "menor que su lista de campos"},
                                           Damage{"RecordLengthNotMatchingTheFields",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    // The real record length is 1 + 4 + 3 = 8, so 9
                                                    // contradicts the fields.
                                                    t.recordLength = 9;
                                                    return t.Bytes();
                                                  },
                                                  "longitud de registro (9)"},
                                           Damage{"FieldWidthZero",
                                                  [] {
                                                    ForeignTable t(0x03, 0x58);
                                                    // The builder accepts a zero-width field, since the
                                                    // empty value is not wider than its field.
                                                    t.Field("COD", 'C', 0).Row({""});
                                                    return t.Bytes();
                                                  },
                                                  "anchura 0"},
                                           Damage{"NameWithoutTerminator",
                                                  [] {
                                                    std::string bytes = Small().Bytes();
                                                    // Fills the first descriptor's whole 11-byte name
                                                    // area, so no zero byte ends the name.
                                                    for (int i = 0; i < 11; ++i)
                                                      bytes[32 + i] = 'X';
                                                    return bytes;
                                                  },
                                                  "no termina"},
                                           Damage{"TruncatedLastRecord",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    t.endOfFileMarker = false;
                                                    std::string bytes = t.Bytes();
                                                    // Without the end byte, cutting 3 bytes leaves the
                                                    // second record 5 of its 8 bytes.
                                                    bytes.resize(bytes.size() - 3);
                                                    return bytes;
                                                  },
                                                  "incompleto"},
                                           Damage{"HeaderLongerThanTheFile",
                                                  [] {
                                                    ForeignTable t = Small();
                                                    // The header claims 60000 bytes in a file of 113.
                                                    t.headerLength = 60000;
                                                    return t.Bytes();
                                                  },
                                                  "supera el tama\xF1o del archivo"},
                                           Damage{"TooShortForAHeader",
                                                  [] { return std::string("\x03\x7E\x0B", 3); },
                                                  "demasiado corto"},
                                           Damage{"Level7TooShort",
                                                  [] {
                                                    // Version 0x04 needs a 68-byte fixed part, and these
                                                    // 40 bytes cannot hold it.
                                                    std::string bytes(40, '\0');
                                                    bytes[0] = 0x04;
                                                    return bytes;
                                                  },
                                                  "nivel 7"},
                                           Damage{"UnknownVersion",
                                                  [] {
                                                    std::string bytes = Small().Bytes();
                                                    // The rest of the file stays valid, so the version
                                                    // byte is the only fault.
                                                    bytes[0] = 0x07;
                                                    return bytes;
                                                  },
                                                  "versi\xF3n de dBase desconocida (0x07)"},
                                           Damage{"BinaryFieldOfTheWrongWidth",
                                                  [] {
                                                    ForeignTable t(0x04);
                                                    t.Field("DIA", 'I', 3).Row({"abc"});
                                                    return t.Bytes();
                                                  },
                                                  "anchura 3 en lugar de 4"},
                                           Damage{"NoFields",
                                                  [] {
                                                    ForeignTable t(0x03, 0x58);
                                                    // With no fields, the file is just the 32-byte fixed
                                                    // header and its terminator.
                                                    return t.Bytes();
                                                  },
                                                  "no tiene campos"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What may follow the rows a header counts without a lie: the end-of-file byte, or slack
// shorter than one record (a writer that pads its last block), with or without that byte.
TEST(HeaderCount, EndOfFileByteAndSlackShorterThanARecordAreNoExtraRows) {
  // Every case leaves the counted rows intact. The 7 bytes of slack are one fewer than the 8-byte
  // record, so they cannot be read as a third row.
  const struct {
    const char* name;
    bool endOfFile;
    std::string slack;
  } cases[] = {{"nothing after the rows", false, ""},
               {"end-of-file byte", true, ""},
               {"end-of-file byte and slack", true, std::string(7, '\0')},
               {"slack without end-of-file byte", false, std::string(7, ' ')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so one case's file cannot affect the next.
    ScratchFolder folder;
    ForeignTable t = Small();
    t.endOfFileMarker = c.endOfFile;
    folder.Write("SOLUC.DBF", t.Bytes() + c.slack);
    Table table("SOLUC");
    OpenTable open(table, folder.path());
    std::vector<std::string> codes;
    for (table.First(); !table.Eof(); table.Next()) codes.push_back(table.Text("COD"));
    EXPECT_EQ(codes, (std::vector<std::string>{"A", "B"}));
  }
}

}  // namespace
}  // namespace tto
