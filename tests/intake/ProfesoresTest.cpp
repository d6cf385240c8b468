// The teacher table PROFT: distinct codes ignoring letter case, full names, departments.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/intake/IntakeHarness.h"

namespace tto::testing {
namespace {

// Builds one Profesor element. With the default name parts every teacher's NOMBRE comes out as
// kAnaGilSanz, and an empty CodigoDep names no department.
std::string Profesor(const std::string& codigo, const std::string& nombre = "Ana",
                     const std::string& apellido1 = "Gil", const std::string& apellido2 = "Sanz",
                     const std::string& codigoDep = "") {
  return XmlElement("Profesor", {{"Codigo", codigo},
                                 {"Nombre", nombre},
                                 {"Apellido1", apellido1},
                                 {"Apellido2", apellido2},
                                 {"CodigoDep", codigoDep}});
}

// Every teacher made here has the code "P", so the codes clash and come out as P, P1, P2 and so on
// in document order. That leaves DEPART as the only column that differs between rows.
std::string Dep(const std::string& codigoDep) {
  return Profesor("P", "Ana", "Gil", "Sanz", codigoDep);
}

std::string Departamento(const std::string& codigo, const std::string& denominacion) {
  return XmlElement("Departamento", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

// A section is added only when its list has entries, so a case without departments has no
// Departamentos element at all rather than an empty one.
std::string TeacherBody(const std::vector<std::string>& profesores,
                        const std::vector<std::string>& departamentos) {
  std::string body;
  if (!profesores.empty()) body += XmlSection("Profesores", profesores);
  if (!departamentos.empty()) body += XmlSection("Departamentos", departamentos);
  return body;
}

// The NOMBRE that the default parts give: Nombre, a comma and a space, then Apellido1 and
// Apellido2 joined by a space.
const std::string kAnaGilSanz = "Ana, Gil Sanz";

// One parameter of the Teachers suite: the Profesor and Departamento elements put in the school
// file and the PROFT rows expected in table order. Its name also names the generated test.
struct TeacherCase {
  const char* name;
  std::vector<std::string> profesores;
  std::vector<std::string> departamentos;
  Columns rows;  // ABREV, NOMBRE, DEPART (program text)
};

// gtest prints a parameter through this overload, so a failing case shows its name instead of a
// dump of its vectors.
void PrintTo(const TeacherCase& c, std::ostream* os) {
  *os << c.name;
}

class Teachers : public ::testing::TestWithParam<TeacherCase> {};

TEST_P(Teachers, WriteOneRowPerTeacher) {
  const TeacherCase& c = GetParam();
  IntakeHarness harness;
  harness.RunWith(TeacherBody(c.profesores, c.departamentos));
  // The run must end with the completion message alone; an error message fails this before PROFT
  // is read.
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(harness.Read("PROFT", {"ABREV", "NOMBRE", "DEPART"}), c.rows);
}

// Codes are compared after trimming and without regard to letter case, accented letters included,
// so JOSÉ and josé clash. A clashing code is renumbered from its first three characters plus the
// lowest number not yet taken. For example, 1234 gives 1231 and then 1232; with 121 already taken,
// the second 12 gets 122; abc gives abc1; and the blank code, trimmed to "", gives 1. A lone
// teacher writes no row. Two eleven-character codes that differ only in the last character are
// distinct when compared whole, so both are kept and both are cut to the same ten characters.
INSTANTIATE_TEST_SUITE_P(
    Codes, Teachers,
    ::testing::Values(
        TeacherCase{"NoTeachers", {}, {}, {}},
        TeacherCase{"SingleTeacherIsLikeNone", {Profesor("1234")}, {}, {}},
        TeacherCase{
            "RepeatedCodeGetsStemAndNumber",
            {Profesor("1234"), Profesor("1234"), Profesor("1234")},
            {},
            {{"1234", kAnaGilSanz, ""}, {"1231", kAnaGilSanz, ""}, {"1232", kAnaGilSanz, ""}}},
        TeacherCase{"StemSkipsTakenNumber",
                    {Profesor("12"), Profesor("121"), Profesor("12")},
                    {},
                    {{"12", kAnaGilSanz, ""}, {"121", kAnaGilSanz, ""}, {"122", kAnaGilSanz, ""}}},
        TeacherCase{"LetterCaseIgnored",
                    {Profesor("ABC"), Profesor("abc"), Profesor("JOSÉ"), Profesor("josé")},
                    {},
                    {{"ABC", kAnaGilSanz, ""},
                     {"abc1", kAnaGilSanz, ""},
                     {"JOS\xC9", kAnaGilSanz, ""},
                     {"jos1", kAnaGilSanz, ""}}},
        TeacherCase{"EmptyCodes",
                    {Profesor(""), Profesor("  ")},
                    {},
                    {{"", kAnaGilSanz, ""}, {"1", kAnaGilSanz, ""}}},
        TeacherCase{"ElevenCharacterCodesComparedWholeAndCut",
                    {Profesor("ABCDEFGHIJK"), Profesor("ABCDEFGHIJX")},
                    {},
                    {{"ABCDEFGHIJ", kAnaGilSanz, ""}, {"ABCDEFGHIJ", kAnaGilSanz, ""}}},
        TeacherCase{"AttributeTextIsTrimmed",
                    {Profesor(" 1234 ", " Ana ", " Gil ", " Sanz ", " 7 "), Profesor("99")},
                    {},
                    {{"1234", kAnaGilSanz, "7"}, {"99", kAnaGilSanz, ""}}}),
    [](const ::testing::TestParamInfo<TeacherCase>& info) { return info.param.name; });

// Sixty characters, longer than what the store keeps for NOMBRE (80) and for DEPART (40) in the
// case below.
const std::string kLong = std::string(60, 'x');

// Empty parts keep their separators: with no Apellido1 there are two spaces after the comma, and
// with no Nombre the name starts with the comma, while an empty Apellido2 leaves no trailing
// space. In the long case the 182-character name (60 + 2 + 60 + 1 + 60) keeps its first 80
// characters, and the 60-character department name keeps its first 40. The second teacher and the
// second department are there because a lone teacher writes no row and a lone department is not
// looked up.
INSTANTIATE_TEST_SUITE_P(
    Names, Teachers,
    ::testing::Values(TeacherCase{"FullNameJoinsItsParts",
                                  {Profesor("1", "X", "Y", "Z"), Profesor("2", "X", "", "Z"),
                                   Profesor("3", "", "Y", "Z"), Profesor("4", "X", "Y", ""),
                                   Profesor("5", "José María", "Peñalver", "Núñez")},
                                  {},
                                  {{"1", "X, Y Z", ""},
                                   {"2", "X,  Z", ""},
                                   {"3", ", Y Z", ""},
                                   {"4", "X, Y", ""},
                                   {"5",
                                    "Jos\xE9 Mar\xED"
                                    "a, Pe\xF1"
                                    "alver N\xFA\xF1"
                                    "ez",
                                    ""}}},
                      TeacherCase{"LongValuesCutByTheStore",
                                  {Profesor("1", kLong, kLong, kLong, "D"), Profesor("2")},
                                  {Departamento("D", kLong), Departamento("E", "Otro")},
                                  {{"1", (kLong + ", " + kLong).substr(0, 80), kLong.substr(0, 40)},
                                   {"2", kAnaGilSanz, ""}}}),
    [](const ::testing::TestParamInfo<TeacherCase>& info) { return info.param.name; });

// Departments are looked up by exact, case-sensitive code, and the first match gives DEPART its
// Denominacion. So 7 gets Matemáticas and not the later Repetido, and a gets Artes, while A, like
// 9, matches nothing and keeps its code. An empty CodigoDep leaves DEPART empty without reading
// any department. With a single Departamento no lookup is made and DEPART holds the code, so that
// department may lack its attributes. The scan stops at the match and reads only Codigo from
// departments that do not match.
INSTANTIATE_TEST_SUITE_P(
    Departments, Teachers,
    ::testing::Values(
        TeacherCase{"FirstExactMatchGivesTheName",
                    {Dep(""), Dep("7"), Dep("8"), Dep("9"), Dep("A"), Dep("a")},
                    {Departamento("7", "Matemáticas"), Departamento("8", "Lengua"),
                     Departamento("7", "Repetido"), Departamento("a", "Artes")},
                    {{"P", kAnaGilSanz, ""},
                     {"P1", kAnaGilSanz, "Matem\xE1ticas"},
                     {"P2", kAnaGilSanz, "Lengua"},
                     {"P3", kAnaGilSanz, "9"},
                     {"P4", kAnaGilSanz, "A"},
                     {"P5", kAnaGilSanz, "Artes"}}},
        TeacherCase{"OnlyDepartmentIsNotLookedUp",
                    {Dep("7"), Dep("")},
                    {Departamento("7", "Matemáticas")},
                    {{"P", kAnaGilSanz, "7"}, {"P1", kAnaGilSanz, ""}}},
        TeacherCase{"OnlyDepartmentMayLackItsAttributes",
                    {Dep("7"), Dep("8")},
                    {XmlElement("Departamento", {})},
                    {{"P", kAnaGilSanz, "7"}, {"P1", kAnaGilSanz, "8"}}},
        TeacherCase{"DepartmentsPastTheMatchAreNotRead",
                    {Dep("7"), Dep("")},
                    {Departamento("7", "Matemáticas"), XmlElement("Departamento", {})},
                    {{"P", kAnaGilSanz, "Matem\xE1ticas"}, {"P1", kAnaGilSanz, ""}}},
        TeacherCase{"EmptyDepartmentCodeReadsNoDepartment",
                    {Dep(""), Dep("")},
                    {XmlElement("Departamento", {}), Departamento("7", "Matemáticas")},
                    {{"P", kAnaGilSanz, ""}, {"P1", kAnaGilSanz, ""}}},
        TeacherCase{"NameOfAnotherDepartmentIsNotRead",
                    {Dep("8"), Dep("")},
                    {XmlElement("Departamento", {{"Codigo", "7"}}), Departamento("8", "Lengua")},
                    {{"P", kAnaGilSanz, "Lengua"}, {"P1", kAnaGilSanz, ""}}}),
    [](const ::testing::TestParamInfo<TeacherCase>& info) { return info.param.name; });

// A department scan that meets a department without Codigo, or a matching department
// without Denominacion, ends the run; the teachers posted before stay in PROFT.
TEST(TeacherErrors, DepartmentLackingWhatTheScanReadsEndsTheRun) {
  // Each case gives the departments, the second teacher's CodigoDep, and the attribute the error
  // must name. The three failures are: a department without Codigo met before the match; one
  // without Codigo met after the search for 9 passes a non-matching department; and a matching
  // department without Denominacion.
  struct Case {
    std::vector<std::string> departamentos;
    std::string codigoDep;
    std::string attribute;
  };
  const std::vector<Case> cases = {
      {{XmlElement("Departamento", {{"Denominacion", "Sin código"}}), Departamento("7", "M")},
       "7",
       "Codigo"},
      {{Departamento("7", "M"), XmlElement("Departamento", {{"Denominacion", "Sin código"}})},
       "9",
       "Codigo"},
      {{Departamento("8", "L"), XmlElement("Departamento", {{"Codigo", "7"}})},
       "7",
       "Denominacion"},
  };
  for (const Case& c : cases) {
    IntakeHarness harness;
    // The first and third teachers name no department, so only the second teacher starts a
    // department scan, and that scan is the one that fails.
    harness.RunWith(TeacherBody({Dep(""), Dep(c.codigoDep), Dep("")}, c.departamentos));
    // The error is the run's only message; no completion message follows it.
    ASSERT_EQ(harness.shell.messages.size(), 1u) << c.attribute;
    const std::string& message = harness.shell.messages[0];
    EXPECT_NE(message.find("Departamento"), std::string::npos) << message;
    EXPECT_NE(message.find(c.attribute), std::string::npos) << message;
    // Whole or nothing: PROFT is left as it was (here: none).
    EXPECT_FALSE(harness.HasTable("PROFT"));
    // No AULAT is written either, so the run stops at the teachers.
    EXPECT_FALSE(harness.HasTable("AULAT"));
    harness.ExpectTablesFree({"ASIGNOMT"});
  }
}

}  // namespace
}  // namespace tto::testing
