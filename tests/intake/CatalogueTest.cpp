// The catalogue ASIGNOMT: short codes of subjects and activity types through the shared
// registries CodigosUsados and NombresUsados.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/intake/IntakeHarness.h"

namespace tto::testing {
namespace {

// How the store reads the boolean ESTAREA back as text.
const std::string kTrue = "True";
const std::string kFalse = "False";

// A subject element carrying both attributes it is required to have.
std::string Materia(const std::string& codigo, const std::string& denominacion) {
  return XmlElement("Materia", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

// An activity-type element; the rows these give are the ones with ESTAREA True.
std::string Tipo(const std::string& codigo, const std::string& denominacion) {
  return XmlElement("TipoActividad", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

// Leaves out a section whose list is empty instead of posting an empty one, and always puts
// subjects before activity types.
std::string CatalogueBody(const std::vector<std::string>& materias,
                          const std::vector<std::string>& tipos) {
  std::string body;
  if (!materias.empty()) body += XmlSection("Materias", materias);
  if (!tipos.empty()) body += XmlSection("TiposActividad", tipos);
  return body;
}

// The column order read back in every case; values compare as text.
const std::vector<std::string> kCatalogueFields = {"COD",      "CODLARGO", "NOMBRE",
                                                   "CODTAREA", "ESTAREA",  "ABREV_GESTION"};

// One run: the subjects and activity types posted, and the ASIGNOMT rows expected, subjects first.
struct CatalogueCase {
  const char* name;
  std::vector<std::string> materias;
  std::vector<std::string> tipos;
  // COD, CODLARGO, NOMBRE, CODTAREA, ESTAREA, ABREV_GESTION (program text)
  Columns rows;
};

// Prints a case by its name only.
void PrintTo(const CatalogueCase& c, std::ostream* os) {
  *os << c.name;
}

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, WritesRowsWithShortCodes) {
  const CatalogueCase& c = GetParam();
  IntakeHarness harness;
  // Subjects and activity types meet the same registries of codes and names. A type whose code a
  // subject already took (Tipo MAT) or whose code and name both were taken (Tipo EF) gives no row.
  // A lone subject, or a lone type, writes no rows of its kind while the other kind still does.
  harness.RunWith(CatalogueBody(c.materias, c.tipos));
  ASSERT_EQ(harness.shell.messages, std::vector<std::string>{"Proceso finalizado"});
  // The expected rows hold the single-byte text the store reads back. A literal is split after a
  // hex escape wherever the next letter is a hex digit, as in Tutor\xED followed by "a"; otherwise
  // that letter would be read into the escape.
  EXPECT_EQ(harness.Read("ASIGNOMT", kCatalogueFields), c.rows);
}

// Eighty characters, the width NOMBRE keeps. Adding "uno" or "dos" makes two names that are equal
// only in their first 80 characters, yet both still get rows.
const std::string kLongName80 = std::string(80, 'N');

// COD keeps a code of up to four characters and shortens a longer one to its first two and last
// two: LENGUA gives LEUA, MUS001 gives MU01. A long code whose name was already seen takes its
// first four characters instead, so TUTORIB gives TUTO. A COD already given out yields no row, so
// EF twice, or ABCDE then ABXDE, give one row. CODLARGO is the name's first eight characters,
// NOMBRE its first 80, and ABREV_GESTION the trimmed code cut to ten. Unlike rooms, ef and EF are
// distinct.
INSTANTIATE_TEST_SUITE_P(
    Rules, Catalogue,
    ::testing::Values(
        CatalogueCase{"NoElements", {}, {}, {}},
        CatalogueCase{"ShortCodesFromSchoolCodes",
                      {Materia("MAT", "Matemáticas"), Materia("LENGUA", "Lengua Castellana"),
                       Materia("ABCD", "Dibujo")},
                      {},
                      {{"MAT", "Matem\xE1ti", "Matem\xE1ticas", "", kFalse, "MAT"},
                       {"LEUA", "Lengua C", "Lengua Castellana", "", kFalse, "LENGUA"},
                       {"ABCD", "Dibujo", "Dibujo", "", kFalse, "ABCD"}}},
        CatalogueCase{"SingleSubjectIsLikeNone",
                      {Materia("MAT", "Matemáticas")},
                      {Tipo("GUA", "Guardia"), Tipo("REU", "Reunión"), Tipo("TUT", "Tutoría")},
                      {{"GUA", "Guardia", "Guardia", "", kTrue, "GUA"},
                       {"REU", "Reuni\xF3n", "Reuni\xF3n", "", kTrue, "REU"},
                       {"TUT",
                        "Tutor\xED"
                        "a",
                        "Tutor\xED"
                        "a",
                        "", kTrue, "TUT"}}},
        CatalogueCase{"SingleActivityTypeIsLikeNone",
                      {Materia("MAT", "Matemáticas"), Materia("FIS", "Física")},
                      {Tipo("GUA", "Guardia")},
                      {{"MAT", "Matem\xE1ti", "Matem\xE1ticas", "", kFalse, "MAT"},
                       {"FIS", "F\xEDsica", "F\xEDsica", "", kFalse, "FIS"}}},
        CatalogueCase{"SameNameShortCodesKeepTheirCodes",
                      {Materia("TUT1", "Tutoría"), Materia("TUT2", "Tutoría")},
                      {},
                      {{"TUT1",
                        "Tutor\xED"
                        "a",
                        "Tutor\xED"
                        "a",
                        "", kFalse, "TUT1"},
                       {"TUT2",
                        "Tutor\xED"
                        "a",
                        "Tutor\xED"
                        "a",
                        "", kFalse, "TUT2"}}},
        CatalogueCase{"SameNameLongCodeFallsBackOnPrefix",
                      {Materia("TUTORIA", "Tutoría"), Materia("TUTORIB", "Tutoría")},
                      {},
                      {{"TUIA",
                        "Tutor\xED"
                        "a",
                        "Tutor\xED"
                        "a",
                        "", kFalse, "TUTORIA"},
                       {"TUTO",
                        "Tutor\xED"
                        "a",
                        "Tutor\xED"
                        "a",
                        "", kFalse, "TUTORIB"}}},
        CatalogueCase{"ListedTwiceWithShortCodeGivesOneRow",
                      {Materia("EF", "Educación Física"), Materia("EF", "Educación Física")},
                      {},
                      {{"EF", "Educaci\xF3", "Educaci\xF3n F\xEDsica", "", kFalse, "EF"}}},
        CatalogueCase{"ListedTwiceWithLongCodeGivesTwoRows",
                      {Materia("LENGUA", "Lengua"), Materia("LENGUA", "Lengua")},
                      {},
                      {{"LEUA", "Lengua", "Lengua", "", kFalse, "LENGUA"},
                       {"LENG", "Lengua", "Lengua", "", kFalse, "LENGUA"}}},
        CatalogueCase{"CodesDifferingInCaseAreDistinct",
                      {Materia("ef", "Educación Física"), Materia("EF", "Ética")},
                      {},
                      {{"ef", "Educaci\xF3", "Educaci\xF3n F\xEDsica", "", kFalse, "ef"},
                       {"EF", "\xC9tica", "\xC9tica", "", kFalse, "EF"}}},
        CatalogueCase{"ShortenedCodeAlreadyTakenGivesNoRow",
                      {Materia("ABCDE", "Primera"), Materia("ABXDE", "Segunda")},
                      {},
                      {{"ABDE", "Primera", "Primera", "", kFalse, "ABCDE"}}},
        CatalogueCase{"TwelveCharacterCodeShortenedAndCut",
                      {Materia("ABCDEFGHIJKL", "Larga"), Materia("X", "Otra")},
                      {},
                      {{"ABKL", "Larga", "Larga", "", kFalse, "ABCDEFGHIJ"},
                       {"X", "Otra", "Otra", "", kFalse, "X"}}},
        CatalogueCase{"BlankCodeOnceThenPrefixTaken",
                      {Materia("  ", "Sin código"), Materia("", "Otra sin código"),
                       Materia("MAT", "Matemáticas")},
                      {},
                      {{"",
                        "Sin c\xF3"
                        "di",
                        "Sin c\xF3"
                        "digo",
                        "", kFalse, ""},
                       {"MAT", "Matem\xE1ti", "Matem\xE1ticas", "", kFalse, "MAT"}}},
        CatalogueCase{
            "NewNameWithTakenPrefixGivesNoRowButIsRegistered",
            {Materia("ABCD", "Dibujo"), Materia("ABCDEF", "Diseño"), Materia("XYZ", "Diseño")},
            {},
            {{"ABCD", "Dibujo", "Dibujo", "", kFalse, "ABCD"},
             {"XYZ", "Dise\xF1o", "Dise\xF1o", "", kFalse, "XYZ"}}},
        CatalogueCase{
            "ActivityTypeMeetsSubjectNameAndCode",
            {Materia("EF", "Educación Física"), Materia("MAT", "Matemáticas")},
            {Tipo("EF", "Educación Física"), Tipo("MAT", "Guardia"), Tipo("REU", "Reunión")},
            {{"EF", "Educaci\xF3", "Educaci\xF3n F\xEDsica", "", kFalse, "EF"},
             {"MAT", "Matem\xE1ti", "Matem\xE1ticas", "", kFalse, "MAT"},
             {"REU", "Reuni\xF3n", "Reuni\xF3n", "", kTrue, "REU"}}},
        CatalogueCase{"ActivityTypesOnly",
                      {},
                      {Tipo("GUARDIA", "Guardia"), Tipo("RD", "Reunión de departamento")},
                      {{"GUIA", "Guardia", "Guardia", "", kTrue, "GUARDIA"},
                       {"RD", "Reuni\xF3n", "Reuni\xF3n de departamento", "", kTrue, "RD"}}},
        CatalogueCase{"AttributeTextIsTrimmed",
                      {Materia(" MAT\t", "  Matemáticas \n"), Materia("FIS ", "Física")},
                      {},
                      {{"MAT", "Matem\xE1ti", "Matem\xE1ticas", "", kFalse, "MAT"},
                       {"FIS", "F\xEDsica", "F\xEDsica", "", kFalse, "FIS"}}},
        CatalogueCase{
            "NamesComparedWholeBeforeTheCut",
            {Materia("MUS001", kLongName80 + "uno"), Materia("MUS002", kLongName80 + "dos")},
            {},
            {{"MU01", "NNNNNNNN", kLongName80, "", kFalse, "MUS001"},
             {"MU02", "NNNNNNNN", kLongName80, "", kFalse, "MUS002"}}},
        CatalogueCase{"CharacterOutsideCodePageBecomesQuestionMark",
                      {Materia("GR", "Griego Ω"), Materia("LAT", "Latín")},
                      {},
                      {{"GR", "Griego ?", "Griego ?", "", kFalse, "GR"},
                       {"LAT", "Lat\xEDn", "Lat\xEDn", "", kFalse, "LAT"}}}),
    [](const ::testing::TestParamInfo<CatalogueCase>& info) { return info.param.name; });

// A Materia or TipoActividad lacking one of its attributes ends the run, and the tables
// stay as they were: neither the rows before it nor the subjects alone go in place.
TEST(CatalogueErrors, ElementLackingAttributeChangesNoTable) {
  // Each case breaks one element, and attribute names what the single error message must mention.
  struct Case {
    std::vector<std::string> materias;
    std::vector<std::string> tipos;
    std::string attribute;
  };
  // The first case breaks a subject. The second has valid subjects and breaks only an activity
  // type, so it checks that the subjects are not written on their own.
  const std::vector<Case> cases = {
      {{Materia("MAT", "Matemáticas"), XmlElement("Materia", {{"Denominacion", "Física"}})},
       {},
       "Codigo"},
      {{Materia("MAT", "Matemáticas"), Materia("FIS", "Física")},
       {Tipo("GUA", "Guardia"), XmlElement("TipoActividad", {{"Codigo", "REU"}})},
       "Denominacion"},
  };
  // A fresh harness for each case, so nothing carries over from the previous run.
  for (const Case& c : cases) {
    IntakeHarness harness;
    harness.RunWith(CatalogueBody(c.materias, c.tipos));
    // The error is the only message, and it must name the missing attribute.
    ASSERT_EQ(harness.shell.messages.size(), 1u);
    EXPECT_NE(harness.shell.messages[0].find(c.attribute), std::string::npos)
        << harness.shell.messages[0];
    // Whole or nothing: failing subjects or activity types leave no catalogue (there was
    // none), not the rows before the failure nor the subjects alone.
    EXPECT_FALSE(harness.HasTable("ASIGNOMT"));
    // PROFT is not created either.
    EXPECT_FALSE(harness.HasTable("PROFT"));
  }
}

}  // namespace
}  // namespace tto::testing
