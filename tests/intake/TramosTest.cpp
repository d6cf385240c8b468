// The time-slot table DIASHORAST, the length tally COUNTSES and the three session lengths.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "dbase/Table.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TableRows.h"

namespace tto::testing {
namespace {

std::string Sesion(const std::string& dia, const std::string& inicio, const std::string& fin) {
  return XmlElement("Sesion", {{"Dia", dia}, {"HoraInicio", inicio}, {"HoraFin", fin}});
}

// With no sessions the file has no Sesiones section at all.
std::string Body(const std::vector<std::string>& sesiones) {
  return sesiones.empty() ? std::string() : XmlSection("Sesiones", sesiones);
}

// Monday sessions of the given lengths in minutes, one after the other from 08:00.
std::vector<std::string> MondayOfLengths(const std::vector<int>& lengths) {
  // Each session starts where the previous one ended: lengths 55 and 50 give 08:00-08:55 and
  // 08:55-09:45.
  std::vector<std::string> sesiones;
  int start = 8 * 60;
  // Zero-padded HH:MM from minutes since midnight, so 535 gives 08:55.
  auto hhmm = [](int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return std::string(text);
  };
  for (int length : lengths) {
    sesiones.push_back(Sesion("L", hhmm(start), hhmm(start + length)));
    start += length;
  }
  return sesiones;
}

// The DIASHORAST fields that are compared row by row.
const std::vector<std::string> kSlotFields = {"DIHO",     "DIA",       "TEXTODIA",  "HORA",
                                              "TEXTOHOR", "HORADESDE", "HORAHASTA", "MINUTOS"};

// One parameter of the Slots suite: the sessions put in the file and the expected rows in table
// order.
struct SlotCase {
  const char* name;
  std::vector<std::string> sesiones;
  Columns rows;  // kSlotFields
};

class Slots : public ::testing::TestWithParam<SlotCase> {};

TEST_P(Slots, WriteOneRowPerSlotInDayAndTimeOrder) {
  const SlotCase& c = GetParam();
  IntakeHarness harness;
  harness.RunWith(Body(c.sesiones));
  // The run must end with the completion message alone.
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("DIASHORAST", kSlotFields), c.rows);
  // CODDIHO and SESION_ORDEN are never written, PLANTILLA is written empty.
  for (const Row& row : ReadRows(harness.exchange.path(), "DIASHORAST")) {
    EXPECT_EQ(row.at("CODDIHO"), "");
    EXPECT_EQ(row.at("SESION_ORDEN"), "");
    EXPECT_EQ(row.at("PLANTILLA"), "");
  }
  // Both tables that the slots touch are checked free after the run.
  harness.ExpectTablesFree({"DIASHORAST", "COUNTSES"});
}

// DIHO is the day number followed by the slot's place in its day. Days run from L as 1 to D as 7
// and are read from the first letter after trimming, so " Lunes " is Monday and Miércoles counts
// as M, Tuesday. Sessions sort by day, then start, then end, and a repeated session gets a slot of
// its own. A session with an empty or blank day is passed over without its times being read.
// MINUTOS is end minus start, so 10:00-09:30 gives -30. A lone session writes no slot.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Slots,
    ::testing::Values(
        SlotCase{"NoSessions", {}, {}},
        SlotCase{"SingleSessionIsLikeNone", {Sesion("L", "08:00", "08:55")}, {}},
        SlotCase{"SortedByDayThenStartThenEnd",
                 {Sesion("M", "09:00", "09:55"), Sesion("L", "10:00", "10:55"),
                  Sesion("M", "08:00", "08:55"), Sesion("L", "08:00", "09:00"),
                  Sesion("L", "08:00", "08:30")},
                 {{"11", "1", "Lunes", "1", "08:00-08:30", "08:00", "08:30", "30"},
                  {"12", "1", "Lunes", "2", "08:00-09:00", "08:00", "09:00", "60"},
                  {"13", "1", "Lunes", "3", "10:00-10:55", "10:00", "10:55", "55"},
                  {"21", "2", "Martes", "1", "08:00-08:55", "08:00", "08:55", "55"},
                  {"22", "2", "Martes", "2", "09:00-09:55", "09:00", "09:55", "55"}}},
        SlotCase{"RepeatedSessionGivesTwoSlots",
                 {Sesion("J", "08:00", "08:55"), Sesion("J", "08:00", "08:55")},
                 {{"41", "4", "Jueves", "1", "08:00-08:55", "08:00", "08:55", "55"},
                  {"42", "4", "Jueves", "2", "08:00-08:55", "08:00", "08:55", "55"}}},
        SlotCase{"EveryDayByItsLetter",
                 {Sesion("D", "10:00", "11:00"), Sesion("S", "10:00", "11:00"),
                  Sesion("V", "10:00", "11:00"), Sesion("J", "10:00", "11:00"),
                  Sesion("X", "10:00", "11:00"), Sesion("M", "10:00", "11:00"),
                  Sesion("L", "10:00", "11:00")},
                 {{"11", "1", "Lunes", "1", "10:00-11:00", "10:00", "11:00", "60"},
                  {"21", "2", "Martes", "1", "10:00-11:00", "10:00", "11:00", "60"},
                  {"31", "3", "Mi\xE9rcoles", "1", "10:00-11:00", "10:00", "11:00", "60"},
                  {"41", "4", "Jueves", "1", "10:00-11:00", "10:00", "11:00", "60"},
                  {"51", "5", "Viernes", "1", "10:00-11:00", "10:00", "11:00", "60"},
                  {"61", "6",
                   "S\xE1"
                   "bado",
                   "1", "10:00-11:00", "10:00", "11:00", "60"},
                  {"71", "7", "Domingo", "1", "10:00-11:00", "10:00", "11:00", "60"}}},
        SlotCase{"FullDayNamesCountByTheirFirstLetter",
                 {Sesion("Martes", "09:00", "10:00"), Sesion("Miércoles", "08:00", "09:00"),
                  Sesion(" Lunes ", "08:00", "09:00")},
                 {{"11", "1", "Lunes", "1", "08:00-09:00", "08:00", "09:00", "60"},
                  {"21", "2", "Martes", "1", "08:00-09:00", "08:00", "09:00", "60"},
                  {"22", "2", "Martes", "2", "09:00-10:00", "09:00", "10:00", "60"}}},
        SlotCase{"EmptyOrBlankDayPassedOver",
                 {Sesion("", "", ""), Sesion("L", "08:00", "09:00"), Sesion("   ", "x", "y"),
                  XmlElement("Sesion", {{"Dia", " "}}), Sesion("L", "09:00", "10:00")},
                 {{"11", "1", "Lunes", "1", "08:00-09:00", "08:00", "09:00", "60"},
                  {"12", "1", "Lunes", "2", "09:00-10:00", "09:00", "10:00", "60"}}},
        SlotCase{"EndBeforeStartGivesNegativeMinutes",
                 {Sesion("L", "10:00", "09:30"), Sesion("L", "08:00", "08:00")},
                 {{"11", "1", "Lunes", "1", "08:00-08:00", "08:00", "08:00", "0"},
                  {"12", "1", "Lunes", "2", "10:00-09:30", "10:00", "09:30", "-30"}}}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

// Eleven 30-minute Monday sessions from 08:00, plus one on Tuesday. The slot number follows the
// day digit without padding: the ninth slot, starting at 08:00 + 8 × 30 minutes = 12:00, is 19;
// the tenth is 110 and the eleventh 111; Tuesday's first slot is 21.
TEST(SlotTable, TenthSlotOfADayHasTwoDigitNumber) {
  IntakeHarness harness;
  std::vector<std::string> sesiones = MondayOfLengths(std::vector<int>(11, 30));
  sesiones.push_back(Sesion("M", "08:00", "08:30"));
  harness.RunWith(Body(sesiones));
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  const Columns rows = harness.Read("DIASHORAST", {"DIHO", "HORA", "TEXTOHOR"});
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[8], (std::vector<std::string>{"19", "9", "12:00-12:30"}));
  EXPECT_EQ(rows[9], (std::vector<std::string>{"110", "10", "12:30-13:00"}));
  EXPECT_EQ(rows[10], (std::vector<std::string>{"111", "11", "13:00-13:30"}));
  EXPECT_EQ(rows[11], (std::vector<std::string>{"21", "1", "08:00-08:30"}));
}

// One parameter of the LengthTally suite: the sessions, the expected COUNTSES rows, and the three
// session lengths expected in the state afterwards.
struct TallyCase {
  const char* name;
  std::vector<std::string> sesiones;
  Columns countses;  // DURACION, NSES
  int duracion1, duracion2, duracion3;
};

class LengthTally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(LengthTally, CountsLengthsInOrderOfFirstOccurrence) {
  const TallyCase& c = GetParam();
  IntakeHarness harness;
  // All three lengths start at 99, so the test shows that the run sets each of them, a 0 included.
  harness.state.Duracion1 = harness.state.Duracion2 = harness.state.Duracion3 = 99;
  harness.RunWith(Body(c.sesiones));
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("COUNTSES", {"DURACION", "NSES"}), c.countses);
  EXPECT_EQ(harness.state.Duracion1, c.duracion1);
  EXPECT_EQ(harness.state.Duracion2, c.duracion2);
  EXPECT_EQ(harness.state.Duracion3, c.duracion3);
  // The index is written with the table, so Velmora finds COUNTSES.MDX beside it.
  EXPECT_FALSE(FindFileIgnoringCase(harness.exchange.path(), "COUNTSES.MDX").empty());
}

// Lengths are tallied in slot order, after sorting by day and time, each new length at its first
// slot. For 55, 55, 50, 60, 50, COUNTSES gets 55 twice, 50 twice and 60 once. The first three
// lengths met become Duracion1 to Duracion3; a fourth is tallied but kept in none, and fewer than
// three lengths leave the rest at 0. A length of 0 or a negative length counts like any other, and
// a lone session tallies nothing.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LengthTally,
    ::testing::Values(
        TallyCase{"NoSessions", {}, {}, 0, 0, 0},
        TallyCase{"SingleSessionIsLikeNone", {Sesion("L", "08:00", "08:55")}, {}, 0, 0, 0},
        TallyCase{"FirstThreeLengthsMet",
                  MondayOfLengths({55, 55, 50, 60, 50}),
                  {{"55", "2"}, {"50", "2"}, {"60", "1"}},
                  55,
                  50,
                  60},
        TallyCase{"OneLengthOnly", MondayOfLengths({45, 45, 45}), {{"45", "3"}}, 45, 0, 0},
        TallyCase{"FourthLengthNotASessionLength",
                  MondayOfLengths({30, 45, 50, 60, 60, 60}),
                  {{"30", "1"}, {"45", "1"}, {"50", "1"}, {"60", "3"}},
                  30,
                  45,
                  50},
        TallyCase{"SlotOrderNotDocumentOrder",
                  {Sesion("M", "08:00", "09:00"), Sesion("L", "09:00", "09:50"),
                   Sesion("L", "08:00", "08:55")},
                  {{"55", "1"}, {"50", "1"}, {"60", "1"}},
                  55,
                  50,
                  60},
        TallyCase{
            "FirstSlotOfNoLength", MondayOfLengths({0, 50}), {{"0", "1"}, {"50", "1"}}, 0, 50, 0},
        TallyCase{"NegativeLengthTallied",
                  {Sesion("L", "10:00", "09:30"), Sesion("L", "11:00", "10:30"),
                   Sesion("M", "08:00", "08:55")},
                  {{"-30", "2"}, {"55", "1"}},
                  -30,
                  55,
                  0}),
    [](const ::testing::TestParamInfo<TallyCase>& info) { return std::string(info.param.name); });

// A later run with fewer than two sessions leaves nothing of an earlier run's slots: the
// tables and the slot list are empty and the lengths are 0. (A file with no session and
// nothing else is refused before any table is touched: IntakeRunTest.)
TEST(SlotTable, SecondRunWithFewerThanTwoSessionsStartsAfresh) {
  IntakeHarness harness;
  harness.RunWith(Body(MondayOfLengths({55, 50, 60})));
  // The first run leaves three slots to be cleared.
  ASSERT_EQ(harness.Read("DIASHORAST", {"DIHO"}).size(), 3u);
  for (const std::vector<std::string>& sesiones :
       {std::vector<std::string>{Sesion("L", "08:00", "09:00")}}) {
    harness.RunWith(Body(MondayOfLengths({55, 50, 60})));
    harness.RunWith(Body(sesiones));
    // Nothing of the earlier slots remains: both tables are empty, the slot list is cleared, and
    // the three lengths are back to 0.
    EXPECT_EQ(harness.Read("DIASHORAST", {"DIHO"}), Columns{});
    EXPECT_EQ(harness.Read("COUNTSES", {"DURACION"}), Columns{});
    EXPECT_TRUE(harness.state.ListBoxPlanti.empty());
    EXPECT_EQ(harness.state.Duracion1, 0);
    EXPECT_EQ(harness.state.Duracion2, 0);
    EXPECT_EQ(harness.state.Duracion3, 0);
  }
  // All three runs complete; a lone session is no error.
  EXPECT_EQ(harness.shell.messages, std::vector<std::string>(3, "Proceso finalizado"));
}

TEST(SlotTable, SlotListKeepsEqualEntriesSorted) {
  IntakeHarness harness;
  harness.RunWith(Body({Sesion("M", "08:00", "09:00"), Sesion("L", "09:00", "10:00"),
                        Sesion("M", "08:00", "09:00")}));
  // Each entry is the day number, the start and the end run together, then a space and the slot
  // text, so Monday 09:00-10:00 gives 109:0010:00 09:00-10:00. Sorted, the Monday entry comes
  // first, and the two equal Tuesday entries are both kept.
  EXPECT_EQ(harness.state.ListBoxPlanti,
            (std::vector<std::string>{"109:0010:00 09:00-10:00", "208:0009:00 08:00-09:00",
                                      "208:0009:00 08:00-09:00"}));
}

// Errors while the sessions are collected: DIASHORAST has been rebuilt and stays empty;
// COUNTSES and the session lengths keep what the earlier run left.
TEST(SlotErrors, SessionThatCannotBeReadEndsTheRunBeforeAnySlot) {
  struct Case {
    const char* name;
    std::string badSession;
    std::vector<std::string> expectedInMessage;
  };
  // Day letters are read from the first character and are case sensitive: Quarta fails on Q, lunes
  // on l, and 1 is no day. A session lacking Dia, HoraInicio or HoraFin ends the run, with the
  // element and the missing attribute named, whereas a blank Dia is passed over.
  const std::vector<Case> cases = {
      {"DayLetterUnknown",
       Sesion("Quarta", "08:00", "09:00"),
       {"'Quarta'", "sesi\xF3n 3", "l\xEDnea 6", "L, M, X, J, V, S, D"}},
      {"LowerCaseDayLetter", Sesion("lunes", "08:00", "09:00"), {"'lunes'", "sesi\xF3n 3"}},
      {"DigitForADay", Sesion("1", "08:00", "09:00"), {"'1'", "sesi\xF3n 3"}},
      {"NoDay",
       XmlElement("Sesion", {{"HoraInicio", "08:00"}, {"HoraFin", "09:00"}}),
       {"Sesion", "Dia"}},
      {"DayWithoutEnd",
       XmlElement("Sesion", {{"Dia", "L"}, {"HoraInicio", "08:00"}}),
       {"Sesion", "HoraFin"}},
      {"DayWithoutStart",
       XmlElement("Sesion", {{"Dia", "L"}, {"HoraFin", "08:00"}}),
       {"Sesion", "HoraInicio"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeHarness harness;
    // The earlier run leaves two Monday slots, tallied as 55 and 50.
    harness.RunWith(Body(MondayOfLengths({55, 50})));
    const Columns earlier = harness.Read("DIASHORAST", {"DIHO"});
    // The bad session is the third of four, which the message names as sesión 3.
    harness.RunWith(Body({Sesion("L", "08:00", "08:30"), Sesion("M", "08:00", "08:30"),
                          c.badSession, Sesion("X", "08:00", "08:30")}));
    // The second run's only message is its error.
    ASSERT_EQ(harness.shell.messages.size(), 2u);
    const std::string& message = harness.shell.messages[1];
    for (const std::string& part : c.expectedInMessage) {
      EXPECT_NE(message.find(part), std::string::npos) << message << " lacks " << part;
    }
    // Whole or nothing: DIASHORAST keeps the earlier run's slots.
    EXPECT_EQ(harness.Read("DIASHORAST", {"DIHO"}), earlier);
    // COUNTSES and the lengths keep the earlier run's 55 and 50.
    EXPECT_EQ(harness.Read("COUNTSES", {"DURACION", "NSES"}), (Columns{{"55", "1"}, {"50", "1"}}));
    EXPECT_EQ(harness.state.Duracion1, 55);
    EXPECT_EQ(harness.state.Duracion2, 50);
    harness.ExpectTablesFree({"DIASHORAST", "COUNTSES"});
  }
}

// Times that are not HH:MM shift the fixed positions of the slot entry. Where a piece then
// does not read as an integer the run ends with the conversion error (its first line) and
// the times it came from; DIASHORAST keeps the earlier run's slots, as a table is rebuilt
// whole or not at all. Where every piece still reads, the slot is written as cut.
TEST(SlotErrors, TimeNotHhMmEndsTheRunWhereItsPieceIsRead) {
  struct Case {
    const char* name;
    std::string inicio, fin;
    std::string message;
  };
  // As the expected messages show, the entry holds the start hour at its second and third
  // characters, the start minute at the fifth and sixth, the end hour at the seventh and eighth,
  // and the end minute at the tenth and eleventh. So 8:00 with 09:00 gives 18:0009:00, whose start
  // hour reads 8:. Empty times give 1 -, whose hour reads " -". And 09:00:00 with 10:00:00 gives
  // 109:00:0010:00:00, whose end hour reads :0.
  const std::vector<Case> cases = {
      {"OneDigitStartHour", "8:00", "09:00", "'8:' no es un valor entero v\xE1lido"},
      {"OneDigitEndHour", "09:00", "9:30", "'9:' no es un valor entero v\xE1lido"},
      // "1 -" sorts before every entry that has a time.
      {"Empty", "", "", "' -' no es un valor entero v\xE1lido"},
      {"Letters", "ab:cd", "09:00", "'ab' no es un valor entero v\xE1lido"},
      {"Seconds", "09:00:00", "10:00:00", "':0' no es un valor entero v\xE1lido"},
      // Several bad pieces: the error is that of the first in the order day, start hour,
      // start minute, end hour, end minute.
      {"BadStartHourAndMinute", "ab:cd", "ef:gh", "'ab' no es un valor entero v\xE1lido"},
      {"BadStartMinuteAndEnd", "09:xx", "yy:zz", "'xx' no es un valor entero v\xE1lido"},
      {"BadEndHourAndMinute", "09:00", "yy:zz", "'yy' no es un valor entero v\xE1lido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeHarness harness;
    harness.RunWith(Body(MondayOfLengths({55, 50})));
    const Columns earlier = harness.Read("DIASHORAST", {"DIHO", "TEXTOHOR", "MINUTOS"});
    // The bad session is the third on Monday, after two good ones.
    harness.RunWith(Body({Sesion("L", "08:00", "08:30"), Sesion("L", "08:30", "09:00"),
                          Sesion("L", c.inicio, c.fin), Sesion("M", "08:00", "09:00")}));
    ASSERT_EQ(harness.shell.messages.size(), 2u);
    const std::string& message = harness.shell.messages[1];
    // The first line of the message is the conversion error for the first piece that fails.
    EXPECT_EQ(FirstLine(message), c.message);
    // The bad Sesion's line, as the file holds it.
    const std::string school = ReadFileBytes(harness.files / "centro.xml");
    const std::size_t at = school.find("HoraInicio=\"" + c.inicio + "\"");
    ASSERT_NE(at, std::string::npos);
    // The line is one plus the newlines before the bad start time in the file the harness wrote.
    const auto line = 1 + std::count(school.begin(), school.begin() + at, '\n');
    // After a CR LF the message gives the times as written, both attributes, the day number (1 for
    // Monday) and that line.
    EXPECT_NE(message.find("\r\nEn las horas '" + c.inicio + "-" + c.fin +
                           "' (atributos HoraInicio y HoraFin de la Sesion del d\xED"
                           "a 1, l\xED"
                           "nea " +
                           std::to_string(line) + ")"),
              std::string::npos)
        << message;
    // The earlier run's slots are kept unchanged.
    EXPECT_EQ(harness.Read("DIASHORAST", {"DIHO", "TEXTOHOR", "MINUTOS"}), earlier);
    EXPECT_EQ(harness.Read("COUNTSES", {"DURACION", "NSES"}), (Columns{{"55", "1"}, {"50", "1"}}));
    EXPECT_EQ(harness.state.Duracion1, 55);
    EXPECT_EQ(harness.state.Duracion2, 50);
    harness.ExpectTablesFree({"DIASHORAST", "COUNTSES"});
  }
}

TEST(SlotTable, TimesInAnotherFormThatStillCutIntoIntegersAreWrittenAsCut) {
  IntakeHarness harness;
  // 08h00 and 09h00 make the entry 108h0009h00, whose pieces still read 08, 00, 09 and 00, so the
  // slot is written with the times as given and 60 minutes.
  harness.RunWith(Body({Sesion("L", "08h00", "09h00"), Sesion("L", "10:00", "10:30")}));
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("DIASHORAST", {"DIHO", "TEXTOHOR", "HORADESDE", "MINUTOS"}),
            (Columns{{"11", "08h00-09h00", "08h00", "60"}, {"12", "10:00-10:30", "10:00", "30"}}));
}

}  // namespace
}  // namespace tto::testing
