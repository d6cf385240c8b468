// The group table GRUPOST: short distinct codes, tutors found in PROFT, descriptions that
// name the teaching, and CURSOST gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "dbase/Table.h"
#include "intake/IntakeBuilders.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "tests/intake/IntakeHarness.h"
#include "xml/XmlDocument.h"

namespace tto::testing {
namespace {

// Attribute values for one Grupo. They default to a plain group 1A, so a case names only what it
// changes through designated initializers.
struct GroupAttributes {
  std::string codigo = "1A";
  std::string denominacion = "1A";
  std::string ensenanza = "";
  std::string turno = "M";
  std::string curso = "1";
  std::string letra = "A";
  std::string tutor = "";
};

// Always writes all seven attributes, so a group lacking one has to be built by hand, as noTutor
// is.
std::string Grupo(const GroupAttributes& g) {
  return XmlElement("Grupo", {{"Codigo", g.codigo},
                              {"Denominacion", g.denominacion},
                              {"CodigoEnsenanza", g.ensenanza},
                              {"Turno", g.turno},
                              {"Curso", g.curso},
                              {"Letra", g.letra},
                              {"CodigoTutor", g.tutor}});
}

// A default group that differs only in Codigo; the two helpers below differ only in CodigoTutor or
// CodigoEnsenanza.
std::string GrupoCode(const std::string& codigo) {
  return Grupo({.codigo = codigo});
}
std::string GrupoTutor(const std::string& tutor) {
  return Grupo({.tutor = tutor});
}
std::string GrupoTeaching(const std::string& ensenanza) {
  return Grupo({.ensenanza = ensenanza});
}

std::string Ensenanza(const std::string& codigo, const std::string& denominacion) {
  return XmlElement("Ensenanza", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

// A teacher whose only varying value is Codigo, so PROFT's codes are all a tutor lookup can tell
// apart.
std::string Profesor(const std::string& codigo) {
  return XmlElement("Profesor", {{"Codigo", codigo},
                                 {"Nombre", "Ana"},
                                 {"Apellido1", "Gil"},
                                 {"Apellido2", "Sanz"},
                                 {"CodigoDep", ""}});
}

// Writes teachers, teachings and groups in that order, leaving out any section that is empty.
std::string Body(const std::vector<std::string>& grupos,
                 const std::vector<std::string>& ensenanzas = {},
                 const std::vector<std::string>& profesores = {}) {
  std::string body;
  if (!profesores.empty()) body += XmlSection("Profesores", profesores);
  if (!ensenanzas.empty()) body += XmlSection("Ensenanzas", ensenanzas);
  if (!grupos.empty()) body += XmlSection("Grupos", grupos);
  return body;
}

// Every GRUPOST column that the EveryFieldAsRead case checks.
const std::vector<std::string> kGrupostFields = {"ABREV", "TURNO",   "NIVEL", "CURSO",
                                                 "GRUPO", "DESCRIP", "TUTOR"};

// One run: the school file body, the GRUPOST fields to read, and their expected rows in group
// order.
struct GroupCase {
  const char* name;
  std::string body;
  std::vector<std::string> fields;
  Columns rows;
};

class Groups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Groups, WriteOneRowPerGroup) {
  const GroupCase& c = GetParam();
  IntakeHarness harness;
  harness.RunWith(c.body);
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("GRUPOST", c.fields), c.rows);
  // After a clean run, GRUPOST, which is written, and PROFT, which is searched for tutors, must
  // both be free.
  harness.ExpectTablesFree({"GRUPOST", "PROFT"});
}

// Shared by the three instantiations below, so each case's gtest name is its own name.
const auto GroupCaseName = [](const ::testing::TestParamInfo<GroupCase>& info) {
  return std::string(info.param.name);
};

// One default group per code, for cases that vary only the codes.
std::vector<std::string> Codes(const std::vector<std::string>& codes) {
  std::vector<std::string> grupos;
  for (const std::string& code : codes) grupos.push_back(GrupoCode(code));
  return grupos;
}

// Wraps each value in a one-column row.
Columns Column(const std::vector<std::string>& values) {
  Columns rows;
  for (const std::string& value : values) rows.push_back({value});
  return rows;
}

// A single group writes no rows. Codes of up to four characters stay; longer ones keep their first
// two and last two characters, and the shortened code is not checked again, so 1ESOA and 1EPOA
// both give 1EOA. A plain code already taken gets its stem and a number, so 1EOA after 1ESOA
// becomes 1EO1, and the eleventh ABC becomes AB10. Taken codes ignore case, accented letters too.
// Each field is trimmed and cut to its width: NIVEL five, CURSO three, GRUPO two, TURNO one,
// DESCRIP 80. UTF-8 input is stored one byte per character.
INSTANTIATE_TEST_SUITE_P(
    Codes, Groups,
    ::testing::Values(GroupCase{"NoGroups", Body({}), {"ABREV"}, {}},
                      GroupCase{"SingleGroupIsLikeNone", Body(Codes({"1A"})), {"ABREV"}, {}},
                      GroupCase{"RepeatedCodeGetsStemAndNumber",
                                Body(Codes({"1A", "1A"})),
                                {"ABREV"},
                                Column({"1A", "1A1"})},
                      GroupCase{"FourCharactersStay",
                                Body(Codes({"2BAC", "2B"})),
                                {"ABREV"},
                                Column({"2BAC", "2B"})},
                      GroupCase{"LongCodeKeepsFirstTwoAndLastTwo",
                                Body(Codes({"1ESOA", "1EPOA"})),
                                {"ABREV"},
                                Column({"1EOA", "1EOA"})},
                      GroupCase{"ShortenedCodeIsNotTestedAgain",
                                Body(Codes({"1ESOA", "1ESOA"})),
                                {"ABREV"},
                                Column({"1EOA", "1EOA"})},
                      GroupCase{"CodeTakenByAShortenedOne",
                                Body(Codes({"1ESOA", "1EOA"})),
                                {"ABREV"},
                                Column({"1EOA", "1EO1"})},
                      GroupCase{"ElevenTimesTheSameCode",
                                Body(Codes(std::vector<std::string>(11, "ABC"))),
                                {"ABREV"},
                                Column({"ABC", "ABC1", "ABC2", "ABC3", "ABC4", "ABC5", "ABC6",
                                        "ABC7", "ABC8", "ABC9", "AB10"})},
                      GroupCase{"LetterCaseIgnoredWhenTaken",
                                Body(Codes({"1a", "1A", "1\xC3\xA9", "1\xC3\x89"})),
                                {"ABREV"},
                                Column({"1a", "1A1", "1\xE9",
                                        "1\xC9"
                                        "1"})},
                      GroupCase{"EveryFieldAsRead",
                                Body({Grupo({.codigo = " 1A ",
                                             .denominacion = " Primero A ",
                                             .ensenanza = " E1 ",
                                             .turno = " Ma\xC3\xB1"
                                                      "ana ",
                                             .curso = " 1\xC2\xBA ",
                                             .letra = " A "}),
                                      Grupo({.codigo = "2B",
                                             .denominacion = std::string(90, 'd'),
                                             .ensenanza = "ABCDEFG",
                                             .turno = "T",
                                             .curso = "2345",
                                             .letra = "BCD"})}),
                                kGrupostFields,
                                {{"1A", "M", "E1", "1\xBA", "A", "Primero A", ""},
                                 {"2B", "T", "ABCDE", "234", "BC", std::string(80, 'd'), ""}}}),
    GroupCaseName);

// CodigoTutor is kept only when it equals, case included, an ABREV that PROFT holds; otherwise
// TUTOR is empty, so p1 and P9 are dropped. The eleven-character tutor is not found, while the
// ten-character one matches the teacher ABCDEFGHIJK, so PROFT holds that code cut to ten. With no
// teachers, no tutor is found.
INSTANTIATE_TEST_SUITE_P(
    Tutors, Groups,
    ::testing::Values(
        GroupCase{"TutorFoundInProft",
                  Body({GrupoTutor("P1"), GrupoTutor("P2"), GrupoTutor("P1")}, {},
                       {Profesor("P1"), Profesor("P2")}),
                  {"TUTOR"},
                  Column({"P1", "P2", "P1"})},
        GroupCase{"TutorNotInProftOrOnlyIgnoringCase",
                  Body({GrupoTutor("P9"), GrupoTutor("p1"), GrupoTutor(""), GrupoTutor("P1")}, {},
                       {Profesor("P1"), Profesor("P2")}),
                  {"TUTOR"},
                  Column({"", "", "", "P1"})},
        GroupCase{"TutorLongerThanAnyAbrevIsNotFound",
                  Body({GrupoTutor("ABCDEFGHIJK"), GrupoTutor("ABCDEFGHIJ")}, {},
                       {Profesor("ABCDEFGHIJK"), Profesor("X")}),
                  {"TUTOR"},
                  Column({"", "ABCDEFGHIJ"})},
        GroupCase{"TutorAgainstTheCodeProftGaveOut",
                  // PROFT renames the second P1 to P11: a tutor P11 is found, while P1
                  // stays the first teacher's.
                  Body({GrupoTutor("P11"), GrupoTutor("P1")}, {}, {Profesor("P1"), Profesor("P1")}),
                  {"TUTOR"},
                  Column({"P11", "P1"})},
        GroupCase{"NoTeachersNoTutors",
                  Body({GrupoTutor("P1"), GrupoTutor("P1")}),
                  {"TUTOR"},
                  Column({"", ""})}),
    GroupCaseName);

// DESCRIP is Denominacion, followed by the teaching's name in brackets when CodigoEnsenanza equals
// a teaching's code, case included. The first teaching with that code wins, and an empty or blank
// name still gives the brackets. A lone teaching is never looked up, nor is an empty code. The
// lookup uses the whole code, so BACHCT finds Bachillerato though NIVEL holds BACHC. The result is
// cut to 80 characters: 75 d plus " (Edu".
INSTANTIATE_TEST_SUITE_P(
    Descriptions, Groups,
    ::testing::Values(
        GroupCase{"MatchingTeachingNamed",
                  Body({GrupoTeaching("E1"), GrupoTeaching("E2")},
                       {Ensenanza("E1", "ESO"), Ensenanza("E2", "Bachillerato")}),
                  {"NIVEL", "DESCRIP"},
                  {{"E1", "1A (ESO)"}, {"E2", "1A (Bachillerato)"}}},
        GroupCase{"OnlyTeachingIsNotLookedUp",
                  Body({GrupoTeaching("E1"), GrupoTeaching("E1")}, {Ensenanza("E1", "ESO")}),
                  {"NIVEL", "DESCRIP"},
                  {{"E1", "1A"}, {"E1", "1A"}}},
        GroupCase{"NoMatchingTeaching",
                  Body({GrupoTeaching("E3"), GrupoTeaching("e1")},
                       {Ensenanza("E1", "ESO"), Ensenanza("E2", "Bachillerato")}),
                  {"NIVEL", "DESCRIP"},
                  {{"E3", "1A"}, {"e1", "1A"}}},
        GroupCase{"EmptyTeachingCodeReadsNoTeaching",
                  Body({GrupoTeaching(""), GrupoTeaching("")},
                       {XmlElement("Ensenanza", {}), Ensenanza("",
                                                               "Vac\xC3\xAD"
                                                               "a")}),
                  {"NIVEL", "DESCRIP"},
                  {{"", "1A"}, {"", "1A"}}},
        GroupCase{"EmptyTeachingName",
                  Body({GrupoTeaching("E1"), GrupoTeaching("E2")},
                       {Ensenanza("E1", ""), Ensenanza("E2", "  ")}),
                  {"DESCRIP"},
                  Column({"1A ()", "1A ()"})},
        GroupCase{"FirstOfRepeatedTeachingCodes",
                  Body({GrupoTeaching("E1"), GrupoTeaching("E2")},
                       {Ensenanza("E1", "ESO"), Ensenanza("E1", "Otra"), Ensenanza("E2", "FP"),
                        XmlElement("Ensenanza", {})}),
                  {"DESCRIP"},
                  Column({"1A (ESO)", "1A (FP)"})},
        GroupCase{"LongTeachingCodeLookedUpWholeAndCut",
                  Body({GrupoTeaching("BACHCT"), GrupoTeaching("BACHC")},
                       {Ensenanza("BACHC", "Corto"), Ensenanza("BACHCT", "Bachillerato")}),
                  {"NIVEL", "DESCRIP"},
                  {{"BACHC", "1A (Bachillerato)"}, {"BACHC", "1A (Corto)"}}},
        GroupCase{
            "DescriptionCutToItsField",
            Body({Grupo({.denominacion = std::string(75, 'd'), .ensenanza = "E1"}),
                  GrupoTeaching("E2")},
                 {Ensenanza("E1", "Educaci\xC3\xB3n Secundaria"), Ensenanza("E2", "\xE2\x82\xAC")}),
            {"DESCRIP"},
            Column({std::string(75, 'd') + " (Edu", "1A (\x80)"})}),
    GroupCaseName);

// Groups are read in full before anything else; a teaching scan stops at the first match
// and fails only where a teaching it reaches lacks what it reads. No table changes, not
// even with the rows before the failing group.
TEST(GroupErrors, MissingAttributeEndsTheRunAndChangesNoTable) {
  // Each case names the element and the attribute that the single error message must mention.
  struct Case {
    const char* name;
    std::vector<std::string> grupos;
    std::vector<std::string> ensenanzas;
    std::string element;
    std::string attribute;
  };
  // A group built by hand without CodigoTutor, since Grupo always writes it.
  const std::string noTutor = XmlElement("Grupo", {{"Codigo", "2A"},
                                                   {"Denominacion", "2A"},
                                                   {"CodigoEnsenanza", ""},
                                                   {"Turno", "M"},
                                                   {"Curso", "2"},
                                                   {"Letra", "A"}});
  // In the teaching cases the first group's empty teaching code is not looked up. The second
  // group's scan then either meets a teaching without Codigo before its match, reaches that
  // teaching while finding no match, or reaches a match lacking Denominacion.
  const std::vector<Case> cases = {
      {"GroupWithoutTutorCode",
       {GrupoCode("1A"), noTutor, GrupoCode("3A")},
       {},
       "Grupo",
       "CodigoTutor"},
      {"TeachingWithoutCodeBeforeTheMatch",
       {GrupoCode("1A"), Grupo({.codigo = "2A", .ensenanza = "E2"})},
       {Ensenanza("E1", "ESO"), XmlElement("Ensenanza", {{"Denominacion", "X"}}),
        Ensenanza("E2", "FP")},
       "Ensenanza",
       "Codigo"},
      {"TeachingWithoutCodeAndNoMatch",
       {GrupoCode("1A"), Grupo({.codigo = "2A", .ensenanza = "E9"})},
       {Ensenanza("E1", "ESO"), XmlElement("Ensenanza", {{"Denominacion", "X"}})},
       "Ensenanza",
       "Codigo"},
      {"MatchingTeachingWithoutName",
       {GrupoCode("1A"), Grupo({.codigo = "2A", .ensenanza = "E2"})},
       {Ensenanza("E1", "ESO"), XmlElement("Ensenanza", {{"Codigo", "E2"}})},
       "Ensenanza",
       "Denominacion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeHarness harness;
    harness.RunWith(Body(c.grupos, c.ensenanzas));
    ASSERT_EQ(harness.shell.messages.size(), 1u);
    const std::string& message = harness.shell.messages[0];
    EXPECT_NE(message.find(c.element), std::string::npos) << message;
    EXPECT_NE(message.find(c.attribute), std::string::npos) << message;
    // Whole or nothing: GRUPOST is left as it was (here: none).
    EXPECT_FALSE(harness.HasTable("GRUPOST"));
    // DIASHORAST does not appear either.
    EXPECT_FALSE(harness.HasTable("DIASHORAST"));
    // PROFT must be free after the failed run.
    harness.ExpectTablesFree({"PROFT"});
  }
}

// Teachings past the first match, and teachings of a group whose teaching code is empty,
// are never read: a defective one there does no harm.
TEST(GroupErrors, TeachingsTheScanDoesNotReachAreNotRead) {
  IntakeHarness harness;
  // E1 matches the first teaching, so the scan stops before the empty one. The second group's
  // empty code is not looked up at all, and two teachings are enough for lookups to happen.
  harness.RunWith(Body({GrupoTeaching("E1"), GrupoTeaching("")},
                       {Ensenanza("E1", "ESO"), XmlElement("Ensenanza", {})}));
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("GRUPOST", {"DESCRIP"}), Column({"1A (ESO)", "1A"}));
}

TEST(GroupTable, RemovesEveryCaseVariantOfCursost) {
  IntakeHarness harness;
  // Six stale files of mixed case, none a real table; every one must go, however its name is
  // written.
  for (const char* name :
       {"CURSOST.DBF", "cursost.dbf", "CursoSt.Dbf", "CURSOST.MDX", "cursost.mdx", "CURSOSt.mDx"}) {
    harness.exchange.Write(name, "not a table");
  }
  // A file with another extension must survive.
  harness.exchange.Write("CURSOST.TXT", "kept");
  harness.RunWith(Body(Codes({"1A", "2A"})));
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  // An empty result means that no file of that name remains in any letter case.
  EXPECT_TRUE(FindFileIgnoringCase(harness.exchange.path(), "CURSOST.DBF").empty());
  EXPECT_TRUE(FindFileIgnoringCase(harness.exchange.path(), "CURSOST.MDX").empty());
  EXPECT_FALSE(FindFileIgnoringCase(harness.exchange.path(), "CURSOST.TXT").empty());
  EXPECT_TRUE(harness.HasTable("GRUPOST"));
  // GRUPOST is written without a production index.
  EXPECT_TRUE(FindFileIgnoringCase(harness.exchange.path(), "GRUPOST.MDX").empty());
}

TEST(GroupTable, SecondRunLeavesNothingOfTheFirst) {
  IntakeHarness harness;
  // The first run writes three rows. The second, with a single group, writes none, so an empty
  // table shows that the first rows were not kept.
  harness.RunWith(Body(Codes({"1A", "1A", "2B"})));
  harness.RunWith(Body(Codes({"1A"})));
  EXPECT_EQ(harness.shell.messages,
            (std::vector<std::string>{"Proceso finalizado", "Proceso finalizado"}));
  EXPECT_EQ(harness.Read("GRUPOST", {"ABREV"}), Columns{});
}

TEST(GroupTable, MissingTeacherTableEndsTheRunNamingIt) {
  IntakeHarness harness;
  // CrearTablaGrupos is called directly, without a full run, so PROFT was never made. The builder
  // reads the groups from state.DocXML, which is loaded here by hand.
  harness.state.DocXML = std::make_unique<XmlDocument>();
  harness.state.DocXML->Load(
      harness.files.Write("centro.xml", SchoolFileXml(Body(Codes({"1A", "2A"})))));
  try {
    CrearTablaGrupos(harness.state);
    // Reaching this line means the builder returned without the expected error.
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_NE(std::string(error.what()).find("PROFT"), std::string::npos) << error.what();
  }
  // The group table is not made, and the teacher table is not left open.
  EXPECT_FALSE(harness.HasTable("GRUPOST"));
  EXPECT_FALSE(harness.state.wwTableProfesor.IsOpen());
}

}  // namespace
}  // namespace tto::testing
