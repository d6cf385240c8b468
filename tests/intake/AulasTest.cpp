// The room table AULAT: Velmora's short codes next to the school file's own codes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/intake/IntakeHarness.h"

namespace tto::testing {
namespace {

// Builds one self-contained Aula element. Denominacion defaults to "Aula", which is why most
// expected rows carry that name.
std::string Aula(const std::string& codigo, const std::string& denominacion = "Aula") {
  return XmlElement("Aula", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

std::string RoomBody(const std::vector<std::string>& aulas) {
  return XmlSection("Aulas", aulas);
}

// One parameterised run: the Aula elements posted in order, and the AULAT rows expected from them
// in that same order.
struct RoomCase {
  const char* name;
  std::vector<std::string> aulas;
  Columns rows;  // ABREV, NOMBRE, ABREV_GESTION (program text)
};

// Lets gtest print a case by its name alone instead of dumping its vectors.
void PrintTo(const RoomCase& c, std::ostream* os) {
  *os << c.name;
}

class Rooms : public ::testing::TestWithParam<RoomCase> {};

TEST_P(Rooms, WriteOneRowPerRoom) {
  const RoomCase& c = GetParam();
  IntakeHarness harness;
  harness.RunWith(RoomBody(c.aulas));
  // Any other message, or a second one, means the run did not finish cleanly, so the table checks
  // after it would prove nothing.
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("AULAT", {"ABREV", "NOMBRE", "ABREV_GESTION"}), c.rows);
  // EDIFICIO and MAXALUM are Velmora's: never written.
  for (const auto& row : harness.Read("AULAT", {"EDIFICIO", "MAXALUM"})) {
    EXPECT_EQ(row, (std::vector<std::string>{"", ""}));
  }
}

// Eleven identical rooms, one more than the code and a single digit can number.
std::vector<std::string> ElevenAbc() {
  return std::vector<std::string>(11, Aula("ABC"));
}

// After ABC and ABC1 to ABC9, the eleventh would need the five-character ABC10. It falls back, as
// a long code does, to the first two characters and a number, giving AB1. ABREV_GESTION keeps ABC
// on every row.
Columns ElevenAbcRows() {
  Columns rows = {{"ABC", "Aula", "ABC"}};
  for (int i = 1; i <= 9; ++i) rows.push_back({"ABC" + std::to_string(i), "Aula", "ABC"});
  rows.push_back({"AB1", "Aula", "ABC"});
  return rows;
}

// A repeated short code gets itself plus a number (A12, then A121), and case is ignored, so A1
// after a1 becomes A11. A long code like AULA12 becomes its first two characters and a running
// number, even when repeated. An empty or blank code takes the start of Denominacion (Labo), and
// ABREV_GESTION keeps the trimmed school code cut to twenty characters.
INSTANTIATE_TEST_SUITE_P(
    Codes, Rooms,
    ::testing::Values(
        RoomCase{"NoRooms", {}, {}}, RoomCase{"SingleRoomIsLikeNone", {Aula("A12")}, {}},
        RoomCase{"ShortCodesStay",
                 {Aula("A12", "Aula 12"), Aula("1234", "Gimnasio")},
                 {{"A12", "Aula 12", "A12"}, {"1234", "Gimnasio", "1234"}}},
        RoomCase{"LongCodesGetTwoCharactersAndNumber",
                 {Aula("AULA12"), Aula("AULA13")},
                 {{"AU1", "Aula", "AULA12"}, {"AU2", "Aula", "AULA13"}}},
        RoomCase{"RepeatedLongCodeIsLongAgain",
                 {Aula("AULA12"), Aula("AULA12")},
                 {{"AU1", "Aula", "AULA12"}, {"AU2", "Aula", "AULA12"}}},
        RoomCase{"RepeatedShortCodeGetsStemAndNumber",
                 {Aula("A12"), Aula("A12")},
                 {{"A12", "Aula", "A12"}, {"A121", "Aula", "A12"}}},
        RoomCase{"LetterCaseIgnored",
                 {Aula("a1"), Aula("A1")},
                 {{"a1", "Aula", "a1"}, {"A11", "Aula", "A1"}}},
        RoomCase{"EmptyCodeTakesStartOfName",
                 {Aula("", "Laboratorio"), Aula(" ", "Lab"), Aula("", "Laboratorio")},
                 {{"Labo", "Laboratorio", ""}, {"Lab", "Lab", ""}, {"Lab1", "Laboratorio", ""}}},
        RoomCase{"EmptyCodeAndName", {Aula("", ""), Aula("", "")}, {{"", "", ""}, {"1", "", ""}}},
        RoomCase{"ElevenRoomsSameCode", ElevenAbc(), ElevenAbcRows()},
        RoomCase{"AccentsAndLongValues",
                 {Aula("LABORATORIO-DE-QUÍMICA-1", "Laboratorio de Química"), Aula("", "Óptica")},
                 {{"LA1", "Laboratorio de Qu\xEDmica",
                   "LABORATORIO-DE-QU\xCD"
                   "MI"},
                  {"\xD3pti", "\xD3ptica", ""}}}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

// A room lacking Denominacion or Codigo ends the run; no table changes, not even with
// the rooms posted before it.
TEST(RoomErrors, RoomLackingAttributeChangesNoTable) {
  for (const std::string attribute : {"Codigo", "Denominacion"}) {
    // The middle element carries only the other attribute, so the one named by attribute is the
    // missing one.
    const std::string other = attribute == "Codigo" ? "Denominacion" : "Codigo";
    IntakeHarness harness;
    harness.RunWith(RoomBody({Aula("A1"), XmlElement("Aula", {{other, "X"}}), Aula("A3")}));
    // The only message is the error, and it must name the missing attribute.
    ASSERT_EQ(harness.shell.messages.size(), 1u);
    EXPECT_NE(harness.shell.messages[0].find(attribute), std::string::npos)
        << harness.shell.messages[0];
    // Whole or nothing: AULAT is left as it was (here: none), not cut after A1.
    EXPECT_FALSE(harness.HasTable("AULAT"));
    // No other table appears either, and ASIGNOMT and PROFT must be left free after the failed
    // run.
    EXPECT_FALSE(harness.HasTable("GRUPOST"));
    harness.ExpectTablesFree({"ASIGNOMT", "PROFT"});
  }
}

}  // namespace
}  // namespace tto::testing
