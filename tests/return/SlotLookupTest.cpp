// The time-slot search keyed by the numbers of a solution row finds exactly the slot the
// search by their texts finds, on awkward numbers: fractions that round to another day,
// negatives, large numbers, numbers that print alike at four decimals, and every pair met
// again (answered from memory). Blank fields never reach the search (they read as 0, which
// places no row), and a SOLUC holding its day and slot as text is always searched by text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "core/WorkingTables.h"
#include "return/SolutionLookups.h"
#include "tests/return/ReturnHarness.h"

namespace tto::testing {
namespace {

const std::vector<std::string> kNumbers = {
    "1",   "2",          "11",         "1.5",    "2.5",     "0.6", "-1",         "-3",
    "1e9", "2147483647", "123456.789", "0.0001", "0.00001", "3",   "1.23456789", "99999999999"};

std::vector<FieldDef> NumericSoluc(bool level7) {
  std::vector<FieldDef> schema = {
      {"ASIG", FieldKind::Text, 10}, {"DIA", FieldKind::Float, 0}, {"HORA", FieldKind::Float, 0}};
  if (level7) schema.push_back({"ORDEN_SESION", FieldKind::Text, 10});  // binary doubles
  return schema;
}

class SlotLookupByNumbers : public ::testing::TestWithParam<bool> {};

TEST_P(SlotLookupByNumbers, FindsWhatTheTextsFind) {
  ScratchFolder folder;
  std::vector<TableRow> rows;
  for (const std::string& dia : kNumbers) {
    for (const std::string& hora : kNumbers) {
      rows.push_back({{"ASIG", "A"}, {"DIA", dia}, {"HORA", hora}});
      rows.push_back({{"ASIG", "A"}, {"DIA", dia}, {"HORA", hora}});  // met again
    }
  }
  rows.push_back({{"ASIG", "blanco"}});
  WriteTable(folder.path(), "SOLUC", NumericSoluc(GetParam()), rows);

  Table soluc{"SOLUC"};
  OpenTable openSoluc(soluc, folder.path());
  ASSERT_TRUE(SlotLookup::ByNumbers(soluc));
  // Every third pair's key is a slot, written as DIASHORAST writes DIHO.
  std::vector<TableRow> slots;
  int n = 0;
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    if (n++ % 6 != 0) continue;
    slots.push_back(
        {{"DIHO", TrimAttributeText(soluc.Text("DIA")) + TrimAttributeText(soluc.Text("HORA"))},
         {"HORADESDE", std::to_string(n)}});
  }
  WriteTable(folder.path(), working_tables::Diashorast(), slots);
  Table diashorast{"DIASHORAST"};
  OpenTable openSlots(diashorast, folder.path());

  FirstMatchIndex byText(diashorast, "DIHO", {"HORADESDE"});
  FirstMatchIndex byNumber(diashorast, "DIHO", {"HORADESDE"});
  SlotLookup textSlots(byText);
  SlotLookup numberSlots(byNumber);
  int found = 0;
  int asked = 0;
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    if (soluc.IsBlank("DIA") || soluc.IsBlank("HORA")) continue;
    SCOPED_TRACE(soluc.Text("DIA") + " " + soluc.Text("HORA"));
    const std::vector<std::string>* expected = textSlots.Find(soluc);
    const std::vector<std::string>* actual =
        numberSlots.Find(soluc, soluc.Float("DIA"), soluc.Float("HORA"));
    ASSERT_EQ(actual == nullptr, expected == nullptr);
    if (expected != nullptr) {
      EXPECT_EQ(*actual, *expected);
      ++found;
    }
    ++asked;
  }
  EXPECT_EQ(asked, static_cast<int>(kNumbers.size() * kNumbers.size() * 2));
  EXPECT_GT(found, asked / 10) << "some rows must find a slot for the comparison to mean much";
}

INSTANTIATE_TEST_SUITE_P(Levels, SlotLookupByNumbers, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "BinaryDoubles" : "NumericText");
                         });

TEST(SlotLookupByNumbers, TextFieldsAreNeverSearchedByNumbers) {
  ReturnHarness harness;
  harness.WriteSoluc({{"MA01", "CCM", "01", "1", "1A", "P1", "AU1"}}, SolucLayout::Text);
  Table soluc{"SOLUC"};
  OpenTable open(soluc, harness.exchange.path());
  EXPECT_FALSE(SlotLookup::ByNumbers(soluc));
}

}  // namespace
}  // namespace tto::testing
