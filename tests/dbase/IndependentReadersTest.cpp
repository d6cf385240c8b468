// Two dBase engines that are not ours, TDbf and dbfread, read every kind of table the
// store writes, and TDbf uses our production index.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase/Table.h"
#include "tests/support/IndependentReaders.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

using testing::ExpectIndependentReadersAgree;
using testing::ReadFileBytes;
using testing::ScratchFolder;
using testing::TdbfFindKey;
using testing::TdbfTagOrder;

// Pairs a table name with the field definitions handed to CreateTable; the name also becomes the
// suffix of each parameterized test's name.
struct Schema {
  const char* table;
  std::vector<FieldDef> fields;
};

// The working tables' schemas: level 7 where a name is longer than ten characters.
const Schema kSchemas[] = {
    {"ASIGNOMT",
     {{"COD", FieldKind::Text, 10},
      {"CODLARGO", FieldKind::Text, 10},
      {"NOMBRE", FieldKind::Text, 80},
      {"CODTAREA", FieldKind::Text, 12},
      {"ESTAREA", FieldKind::Boolean, 0},
      {"ABREV_GESTION", FieldKind::Text, 10}}},
    {"DIASHORAST",
     {{"DIHO", FieldKind::Text, 10},
      {"MINUTOS", FieldKind::Text, 8},
      {"SESION_ORDEN", FieldKind::Integer, 0},
      {"PLANTILLA", FieldKind::Text, 20}}},
    {"ASIGT",
     {{"CASIG", FieldKind::Text, 10},
      {"HORAS", FieldKind::Float, 0},
      {"NUM", FieldKind::Integer, 0},
      {"ASIG_GESTION", FieldKind::Text, 10}}},
    {"PROFT",
     {{"ABREV", FieldKind::Text, 10},
      {"NOMBRE", FieldKind::Text, 80},
      {"ACTIVO", FieldKind::Boolean, 0},
      {"NUM", FieldKind::Integer, 0},
      {"HORAS", FieldKind::Float, 0}}},
};

// Value-parameterized fixture: each entry of kSchemas runs the test below once, named after its
// table by the lambda given to INSTANTIATE_TEST_SUITE_P.
class EverySchema : public ::testing::TestWithParam<Schema> {};

// Each row writes every field but one (a different one each row), so that written,
// cut, empty and never-written values of every kind all appear.
TEST_P(EverySchema, IndependentReadersSeeWhatWeWrote) {
  TTO_SKIP_WITHOUT_TDBF();
  const Schema& schema = GetParam();
  ScratchFolder folder;
  CreateTable(folder.path(), schema.table, schema.fields);
  // Five texts cover a plain value, an empty one, a 26-letter run that a 10-wide field must cut, a
  // leading space and a single letter; the first holds bytes above 0x7F.
  const std::vector<std::string> texts = {"Matem\xE1ticas \x80", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                          " lead", "x"};
  // The floats and integers line up with the texts by index k, so each kind gets five values that
  // include zero, a negative and a large one (the integers reach ±2147483647).
  const std::vector<double> floats = {2.5, -0.125, 0, 123456.7891, 1e10};
  const std::vector<int> integers = {25, -5, 0, 2147483647, -2147483647};
  {
    Table table(schema.table);
    OpenTable open(table, folder.path());
    // Six rows reach every field's turn to be skipped, since no schema has more than six fields;
    // DIASHORAST, with four, skips fields 0, 1, 2, 3, 0, 1.
    for (std::size_t row = 0; row < 6; ++row) {
      table.Append();
      for (std::size_t f = 0; f < schema.fields.size(); ++f) {
        if (f == row % schema.fields.size()) continue;  // never written in this row
        const FieldDef& field = schema.fields[f];
        // Rotating the index by row and field gives each field a different value in each row; for
        // example row 2, field 3 gives k = 0.
        const std::size_t k = (row + f) % texts.size();
        switch (field.kind) {
          case FieldKind::Text:
            table.SetText(field.name, texts[k]);
            break;
          case FieldKind::Boolean:
            // Even k writes true and odd k writes false, so both Boolean values appear across the
            // rows.
            table.SetBoolean(field.name, k % 2 == 0);
            break;
          case FieldKind::Integer:
            table.SetInteger(field.name, integers[k]);
            break;
          case FieldKind::Float:
            table.SetFloat(field.name, floats[k]);
            break;
        }
      }
      table.Post();
    }
    // Closing inside the block finishes the files before the independent readers open them.
    open.Close();
  }
  ExpectIndependentReadersAgree(folder / (std::string(schema.table) + ".DBF"));
}

// The lambda names each instance after its table, e.g.
// WorkingTables/EverySchema.IndependentReadersSeeWhatWeWrote/ASIGT.
INSTANTIATE_TEST_SUITE_P(WorkingTables, EverySchema, ::testing::ValuesIn(kSchemas),
                         [](const auto& info) { return std::string(info.param.table); });

TEST(IndependentReaders, TdbfWalksCountsesByItsTagAndFindsAKey) {
  TTO_SKIP_WITHOUT_TDBF();
  ScratchFolder folder;
  // The third argument declares one index tag, NSES, keyed on the NSES field.
  CreateTable(folder.path(), "COUNTSES",
              {{"DURACION", FieldKind::Text, 10}, {"NSES", FieldKind::Integer, 0}},
              {{"NSES", "NSES"}});
  {
    Table table("COUNTSES");
    OpenTable open(table, folder.path());
    // Every row starts at 1, so the edits below are what must move the keys within the tag.
    for (const char* minutes : {"55", "110", "30"}) {
      table.Append();
      table.SetText("DURACION", minutes);
      table.SetInteger("NSES", 1);
      table.Post();
    }
    // Counts change after the rows were appended, as the slot builder tallies them.
    for (auto [minutes, count] : {std::pair{"55", 25}, {"110", 3}, {"30", 10}}) {
      // Locate positions the table on the matching row, and Edit then Post rewrite that row in
      // place, so records 1, 2 and 3 end with 25, 3 and 10.
      ASSERT_TRUE(table.Locate("DURACION", minutes));
      table.Edit();
      table.SetInteger("NSES", count);
      table.Post();
    }
    open.Close();
  }
  const auto dbf = folder / "COUNTSES.DBF";
  // Tag order follows ascending NSES: 3 (record 2, "110"), then 10 (record 3), then 25 (record 1);
  // each entry shows both fields.
  EXPECT_EQ(TdbfTagOrder(dbf, "NSES"), (std::vector<std::string>{"110 | 3", "30 | 10", "55 | 25"}));
  // Key 10 sits on record 3, the "30" row; an absent key such as 7 yields no record.
  EXPECT_EQ(TdbfFindKey(dbf, "NSES", "10"), 3u);
  EXPECT_EQ(TdbfFindKey(dbf, "NSES", "7"), std::nullopt);
  ExpectIndependentReadersAgree(dbf);
}

TEST(IndependentReaders, TdbfUsesAnIndexOfSeveralLevels) {
  TTO_SKIP_WITHOUT_TDBF();
  ScratchFolder folder;
  CreateTable(folder.path(), "COUNTSES",
              {{"DURACION", FieldKind::Text, 10}, {"NSES", FieldKind::Integer, 0}},
              {{"NSES", "NSES"}});
  {
    Table table("COUNTSES");
    OpenTable open(table, folder.path());
    for (int i = 0; i < 5000; ++i) {
      table.Append();
      table.SetText("DURACION", std::to_string(i));
      // Every 97th row, starting with row 0, leaves NSES unwritten (52 rows); the others get keys
      // from -500 to 499, e.g. row 1 gives 7919 % 1000 - 500 = 419.
      if (i % 97 != 0) table.SetInteger("NSES", (i * 7919) % 1000 - 500);  // some left blank
      table.Post();
    }
    open.Close();
  }
  ExpectIndependentReadersAgree(folder / "COUNTSES.DBF");
}

TEST(IndependentReaders, AnIndexOutOfOrderMakesTheCheckFail) {
  TTO_SKIP_WITHOUT_TDBF();
  ScratchFolder folder;
  CreateTable(folder.path(), "COUNTSES",
              {{"DURACION", FieldKind::Text, 10}, {"NSES", FieldKind::Integer, 0}},
              {{"NSES", "NSES"}});
  {
    Table table("COUNTSES");
    OpenTable open(table, folder.path());
    // Records 1 to 3 hold 25, 3 and 10, so the leaf lists key 3 (record 2) first, then 10 (record
    // 3).
    for (int count : {25, 3, 10}) {
      table.Append();
      table.SetInteger("NSES", count);
      table.Post();
    }
    open.Close();
  }
  // Swap the first two leaf entries: keys 3 and 10 now come in the wrong order.
  std::string index = ReadFileBytes(folder / "COUNTSES.MDX");
  // Exchanges the 16 bytes at 0xC08 with the 16 that follow; only the index changes, and the DBF
  // is left as written.
  std::swap_ranges(index.begin() + 0xC08, index.begin() + 0xC18, index.begin() + 0xC18);
  folder.Write("COUNTSES.MDX", index);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // While intercept lives, failures raised on this thread are collected in failures instead of
    // failing this test.
    ExpectIndependentReadersAgree(folder / "COUNTSES.DBF");
  }
  // The test passes when at least one collected message names the tag; any other failures the
  // corruption causes are tolerated.
  bool tagBlamed = false;
  for (int i = 0; i < failures.size(); ++i) {
    tagBlamed |=
        std::string(failures.GetTestPartResult(i).message()).find("tag NSES") != std::string::npos;
  }
  EXPECT_TRUE(tagBlamed) << failures.size() << " failures, none about the tag";
}

}  // namespace
}  // namespace tto
