// What an intake tells about itself: the tables it wrote with their rows, and
// each kind of note with its count and first example; and `check`, which finds
// the same notes and every problem that would stop an intake, with a verdict
// that the intake then bears out.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "core/RunSummary.h"
#include "intake/CheckCommand.h"
#include "tests/intake/IntakeHarness.h"

namespace tto::testing {
namespace {

std::string Materia(const std::string& codigo, const std::string& denominacion) {
  return XmlElement("Materia", {{"Codigo", codigo}, {"Denominacion", denominacion}});
}

// The second surname varies so that teachers sharing one code sit on lines with different text,
// which LineOf can find. The default department MAT is one that kDepartments defines, so
// DepartmentMissing arises only where a case asks for it.
std::string Profesor(const std::string& codigo, const std::string& apellido2 = "Sanz",
                     const std::string& departamento = "MAT") {
  return XmlElement("Profesor", {{"Codigo", codigo},
                                 {"Nombre", "Ana"},
                                 {"Apellido1", "Gil"},
                                 {"Apellido2", apellido2},
                                 {"CodigoDep", departamento}});
}

// Horas is written as the school file gives it, with a decimal comma, for example "02,00".
std::string MateriaGrupo(const std::string& codigo, const std::string& horas) {
  return XmlElement("MateriaGrupo", {{"Codigo", codigo}, {"Horas", horas}});
}

// A Grupo carrying the attributes the intake reads, holding a MateriasGrupo section with the given
// loads. An empty tutor is written as an empty CodigoTutor.
std::string Grupo(const std::string& codigo, const std::string& tutor,
                  const std::vector<std::string>& materias) {
  std::string element = XmlElement("Grupo", {{"Codigo", codigo},
                                             {"Denominacion", "Grupo " + codigo},
                                             {"CodigoEnsenanza", "ESO"},
                                             {"Turno", "M"},
                                             {"Curso", "1"},
                                             {"Letra", "A"},
                                             {"CodigoTutor", tutor}});
  // XmlElement gives a self-closing tag; dropping its last two characters turns it into an opening
  // tag for the loads and the closing tag to follow. This holds only while the element ends in
  // exactly "/>".
  element.pop_back();
  element.pop_back();  // "/>"
  return element + ">" + XmlSection("MateriasGrupo", materias) + "</Grupo>";
}

std::string Sesion(const std::string& dia, const std::string& inicio, const std::string& fin) {
  return XmlElement("Sesion", {{"Dia", dia}, {"HoraInicio", inicio}, {"HoraFin", fin}});
}

// MAT and LEN are the departments that the teachers here name by default.
const std::string kDepartments =
    XmlSection("Departamentos",
               {XmlElement("Departamento", {{"Codigo", "MAT"}, {"Denominacion", "Matemáticas"}}),
                XmlElement("Departamento", {{"Codigo", "LEN"}, {"Denominacion", "Lengua"}})});
// Two sessions of 60 minutes each: more than one, since a lone session writes no slots, and a
// single length that every whole-hour load divides.
const std::string kSessions =
    XmlSection("Sesiones", {Sesion("L", "08:00", "09:00"), Sesion("L", "09:00", "10:00")});
// P1 and P2 are the tutors of the groups in CleanSchool.
const std::string kTeachers = XmlSection("Profesores", {Profesor("P1"), Profesor("P2")});

// A school with something of everything and nothing to note.
std::string CleanSchool() {
  // Two entries of every section, so each table written has rows. The loads of 2 and 3 hours
  // divide by the 60-minute sessions, and both tutors are teachers.
  return XmlSection("Materias", {Materia("MAT", "Matemáticas"), Materia("LEN", "Lengua")}) +
         kTeachers + kDepartments +
         XmlSection("Aulas", {XmlElement("Aula", {{"Codigo", "A1"}, {"Denominacion", "Aula 1"}}),
                              XmlElement("Aula", {{"Codigo", "A2"}, {"Denominacion", "Aula 2"}})}) +
         XmlSection("Grupos", {Grupo("1A", "P1", {MateriaGrupo("MAT", "02,00")}),
                               Grupo("1B", "P2", {MateriaGrupo("LEN", "03,00")})}) +
         kSessions;
}

// The line of the school file (as the harness writes it) where needle first
// occurs.
long LineOf(const std::string& body, const std::string& needle) {
  // SchoolFileXml wraps the body as the harness does, so these line numbers agree with the file
  // the intake reads.
  const std::string file = SchoolFileXml(body);
  const std::size_t at = file.find(needle);
  if (at == std::string::npos) return -1;
  long line = 1;
  for (std::size_t i = 0; i < at; ++i) line += file[i] == '\n';
  return line;
}

// A note case: the body, the only kind of note it should cause, how many times it occurs, and the
// first example's code and line.
struct NoteCase {
  const char* title;
  std::string body;
  NoteKind kind;
  std::size_t count;
  std::string code;    // of the first example (program text)
  std::string needle;  // text on the first example's line
};

// Each body causes exactly one kind of note. Three teachers coded P1 give two renumberings, with
// the first example at Ruiz. A load of 01,50 hours is 90 minutes, which the 60-minute sessions do
// not divide, while LEN's 02,00 is divided, hence a count of 1. The negative-length example is
// coded Martes for the session on M that starts at 10:00 and ends at 09:30. Groups with an empty
// tutor give no TutorNotTeacher note.
std::vector<NoteCase> NoteCases() {
  return {
      {"subject whose short code is taken gets no row",
       XmlSection("Materias", {Materia("MAT", "Matemáticas"), Materia("MAT", "Otra")}),
       NoteKind::CatalogueCodeTaken, 1, "MAT", "Otra"},
      {"clashing teacher code is renumbered",
       XmlSection("Profesores", {Profesor("P1"), Profesor("P1", "Ruiz"), Profesor("P1", "Diez")}) +
           kDepartments,
       NoteKind::CodeRenumbered, 2, "P1", "Ruiz"},
      {"long subject code is shortened",
       XmlSection("Materias", {Materia("MATCCSS1", "Matemáticas CCSS"), Materia("LEN", "Lengua")}),
       NoteKind::CodeShortened, 1, "MATCCSS1", "MATCCSS1"},
      {"teacher code longer than ten characters is cut",
       XmlSection("Profesores", {Profesor("ABCDEFGHIJKL"), Profesor("P2")}) + kDepartments,
       NoteKind::CodeCut, 1, "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"teacher whose department is missing",
       XmlSection("Profesores", {Profesor("P1"), Profesor("P2", "Ruiz", "XXX")}) + kDepartments,
       NoteKind::DepartmentMissing, 1, "P2", "XXX"},
      {"group whose tutor is not a teacher",
       kTeachers + kDepartments +
           XmlSection("Grupos", {Grupo("1A", "P1", {}), Grupo("1B", "NADIE", {})}),
       NoteKind::TutorNotTeacher, 1, "1B", "NADIE"},
      {"load that no session length divides is rounded up",
       kSessions + XmlSection("Grupos", {Grupo("1A", "", {MateriaGrupo("MAT", "01,50")}),
                                         Grupo("1B", "", {MateriaGrupo("LEN", "02,00")})}),
       NoteKind::LoadRoundedUp, 1, "MAT", "01,50"},
      {"negative hours",
       kSessions + XmlSection("Grupos", {Grupo("1A", "", {MateriaGrupo("MAT", "-2,00")}),
                                         Grupo("1B", "", {MateriaGrupo("LEN", "02,00")})}),
       NoteKind::NegativeHours, 1, "MAT", "-2,00"},
      {"session that ends before it starts",
       XmlSection("Sesiones", {Sesion("L", "08:00", "09:00"), Sesion("M", "10:00", "09:30")}),
       NoteKind::NegativeLength, 1, "Martes", "10:00"},
  };
}

// Linear search over the summary's note groups, giving null when no note of that kind was made.
const NoteGroup* Find(const RunSummary& summary, NoteKind kind) {
  for (const NoteGroup* group : summary.Notes()) {
    if (group->kind == kind) return group;
  }
  return nullptr;
}

// Runs the intake of the file the check read: it ends with the check's error,
// going on to say which tables it left as they were, and with no summary.
void ExpectIntakeEndsWithTheChecksError(IntakeHarness& intake, const SchoolCheck& check) {
  intake.Run();
  EXPECT_EQ(intake.outcome, RunOutcome::Error);
  ASSERT_FALSE(intake.shell.messages.empty());
  // rfind at position 0 is a starts-with test: the last message begins with the check's error and
  // may go on past it.
  EXPECT_EQ(intake.shell.messages.back().rfind(check.error, 0), 0u)
      << intake.shell.messages.back() << "\n"
      << check.error;
  // An intake that ends in error shows no summary.
  EXPECT_TRUE(intake.shell.summaries.empty());
}

TEST(RunSummaryTest, EachKindOfNoteHasItsCountAndFirstExample) {
  for (const NoteCase& c : NoteCases()) {
    SCOPED_TRACE(c.title);
    IntakeHarness intake;
    intake.RunWith(c.body);
    ASSERT_EQ(intake.outcome, RunOutcome::Completed);
    const NoteGroup* group = Find(intake.state.summary, c.kind);
    ASSERT_NE(group, nullptr);
    // Exactly one kind of note, so the body causes nothing else; the whole summary text is printed
    // when it does.
    EXPECT_EQ(intake.state.summary.Notes().size(), 1u) << SummaryText(intake.state.summary);
    EXPECT_EQ(group->count, c.count);
    ASSERT_FALSE(group->examples.empty());
    // Example codes are held in program text and converted to UTF-8 to compare with the case's
    // code.
    EXPECT_EQ(AnsiToUtf8(group->examples[0].code), c.code);
    // The first example points at the file line of its element, which the needle picks out.
    EXPECT_EQ(group->examples[0].line, LineOf(c.body, c.needle));

    // check finds the same notes without an exchange folder.
    const SchoolCheck check = CheckSchoolFile((intake.files / "centro.xml"));
    // Notes alone do not stop a run, so the check's verdict is Completed.
    EXPECT_EQ(check.verdict, RunOutcome::Completed);
    const NoteGroup* checked = Find(check.summary, c.kind);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->count, c.count);
    // The check only reads the file, so it reports no tables.
    EXPECT_TRUE(check.summary.Tables().empty());
  }
}

TEST(RunSummaryTest, CleanSchoolGivesTablesWithTheirRowsAndNoNotes) {
  IntakeHarness intake;
  intake.RunWith(CleanSchool());
  ASSERT_EQ(intake.outcome, RunOutcome::Completed);
  const RunSummary& summary = intake.state.summary;
  EXPECT_EQ(summary.Run(), RunKind::Intake);
  EXPECT_FALSE(summary.HasNotes()) << SummaryText(summary);
  // The summary names the exchange folder that the harness gave the intake.
  EXPECT_EQ(summary.Exchange(), intake.exchange.path());
  // The tables are listed in the order they were written, each with its row count. COUNTSES has
  // one row because both sessions last 60 minutes, giving a single distinct length.
  const std::vector<std::pair<std::string, std::int64_t>> tables = {
      {"ASIGNOMT", 2},   {"PROFT", 2},    {"AULAT", 2}, {"GRUPOST", 2},
      {"DIASHORAST", 2}, {"COUNTSES", 1}, {"ASIGT", 2}};
  EXPECT_EQ(summary.Tables(), tables);
  // The completion message comes with the summary at a glance.
  EXPECT_EQ(intake.shell.summaries,
            std::vector<std::string>{SummaryText(summary, SummaryDetail::Glance)});

  const SchoolCheck check = CheckSchoolFile((intake.files / "centro.xml"));
  EXPECT_EQ(check.verdict, RunOutcome::Completed);
  EXPECT_FALSE(check.summary.HasNotes()) << SummaryText(check.summary);
}

// One problem of each kind that stops an intake, planted in an otherwise clean
// school.
TEST(RunSummaryTest, CheckFindsEveryProblemAtOnceAndTheIntakeThenFails) {
  // The planted problems are: teacher P2 lacks Apellido2, the MAT load reads "dos", one session
  // falls on day Q, and another starts at 8h.
  const std::string body =
      XmlSection("Materias", {Materia("MAT", "Matemáticas"), Materia("LEN", "Lengua")}) +
      XmlSection("Profesores", {Profesor("P1"), XmlElement("Profesor", {{"Codigo", "P2"},
                                                                        {"Nombre", "Luis"},
                                                                        {"Apellido1", "Ruiz"},
                                                                        {"CodigoDep", "MAT"}})}) +
      kDepartments +
      XmlSection("Grupos", {Grupo("1A", "P1", {MateriaGrupo("MAT", "dos")}),
                            Grupo("1B", "P1", {MateriaGrupo("LEN", "02,00")})}) +
      XmlSection("Sesiones", {Sesion("L", "08:00", "09:00"), Sesion("Q", "09:00", "10:00"),
                              Sesion("M", "8h", "09:00")});
  IntakeHarness intake;
  // The school file is put where the intake will look for it, without running the intake, so the
  // check reads it first.
  const std::filesystem::path file = intake.OfferSchoolFile(body);
  const SchoolCheck check = CheckSchoolFile(file);
  EXPECT_EQ(check.verdict, RunOutcome::Error);
  // A check whose verdict is Error carries the error text that the intake is then expected to end
  // with.
  EXPECT_FALSE(check.error.empty());

  const struct {
    NoteKind kind;
    std::string needle;
  } expected[] = {{NoteKind::MissingAttribute, "\"Luis\""},
                  {NoteKind::BadNumber, "\"dos\""},
                  {NoteKind::UnknownDay, "\"Q\""},
                  {NoteKind::BadTime, "\"8h\""}};
  // The quoted attribute values serve as needles so that each finds its own element's line. Every
  // problem is found once and at its line, even though an intake stops at the first.
  for (const auto& [kind, needle] : expected) {
    SCOPED_TRACE(std::string(NoteKindName(kind)));
    const NoteGroup* group = Find(check.summary, kind);
    ASSERT_NE(group, nullptr) << SummaryText(check.summary);
    EXPECT_EQ(group->count, 1u);
    EXPECT_EQ(group->examples[0].line, LineOf(body, needle));
  }

  // The intake of the same file then fails with that same error.
  ExpectIntakeEndsWithTheChecksError(intake, check);
}

// A builder that fails does not hide the notes of the builders after it, unless
// they need what failed: then they make none, rather than notes about tables or
// lengths that are not there. The verdict and the error stay those of the
// intake, which stops at the first.
TEST(RunSummaryTest, CheckGoesOnPastAFailingBuilderWhereLaterOnesDoNotNeedIt) {
  // Teacher P2 without Apellido2, which makes the teachers fail.
  const std::string teacherWithoutApellido2 = XmlElement(
      "Profesor",
      {{"Codigo", "P2"}, {"Nombre", "Luis"}, {"Apellido1", "Ruiz"}, {"CodigoDep", "MAT"}});
  // Two rooms share the code A1, which is noted as a renumbering and does not fail.
  const std::string roomsOneCode =
      XmlSection("Aulas", {XmlElement("Aula", {{"Codigo", "A1"}, {"Denominacion", "Aula 1"}}),
                           XmlElement("Aula", {{"Codigo", "A1"}, {"Denominacion", "Aula 2"}})});
  // 1A's 90-minute load is rounded up where session lengths are known, and 1B's tutor NADIE is
  // noted where the teachers were read.
  const std::string fractionalLoad =
      XmlSection("Grupos", {Grupo("1A", "P1", {MateriaGrupo("MAT", "01,50")}),
                            Grupo("1B", "NADIE", {MateriaGrupo("LEN", "02,00")})});
  // Each case fails one builder: a Materia with only a Codigo, two TipoActividad elements with
  // only a Codigo (counted as two MissingAttribute notes), the teacher without Apellido2, or a
  // session on day Q. The kinds in noted must appear with their counts, and those in notNoted must
  // not appear.
  const struct {
    const char* title;
    std::string body;
    std::vector<std::pair<NoteKind, std::size_t>> noted;
    std::vector<NoteKind> notNoted;
  } cases[] = {
      {"subjects fail: the time slots still note a session that ends before it "
       "starts",
       XmlSection("Materias",
                  {XmlElement("Materia", {{"Codigo", "MAT"}}), Materia("LEN", "Lengua")}) +
           XmlSection("Sesiones", {Sesion("L", "08:00", "09:00"), Sesion("M", "10:00", "09:30")}),
       {{NoteKind::MissingAttribute, 1}, {NoteKind::NegativeLength, 1}},
       {}},
      {"activity types fail: teachers and loads still note",
       XmlSection("Materias", {Materia("MAT", "Matemáticas"), Materia("LEN", "Lengua")}) +
           XmlSection("TiposActividad", {XmlElement("TipoActividad", {{"Codigo", "GUARDIA"}}),
                                         XmlElement("TipoActividad", {{"Codigo", "RECREO"}})}) +
           XmlSection("Profesores", {Profesor("P1"), Profesor("P2", "Ruiz", "XXX")}) +
           kDepartments + fractionalLoad + kSessions,
       {{NoteKind::MissingAttribute, 2},
        {NoteKind::DepartmentMissing, 1},
        {NoteKind::TutorNotTeacher, 1},
        {NoteKind::LoadRoundedUp, 1}},
       {}},
      {"teachers fail: rooms still note, groups that look tutors up in PROFT "
       "do not",
       XmlSection("Profesores", {Profesor("P1"), teacherWithoutApellido2}) + kDepartments +
           roomsOneCode + fractionalLoad + kSessions,
       {{NoteKind::MissingAttribute, 1}, {NoteKind::CodeRenumbered, 1}},
       {NoteKind::TutorNotTeacher, NoteKind::LoadRoundedUp}},
      {"time slots fail: groups still note, loads that need the session "
       "lengths do not",
       kTeachers + kDepartments + fractionalLoad +
           XmlSection("Sesiones", {Sesion("L", "08:00", "09:00"), Sesion("Q", "09:00", "10:00")}),
       {{NoteKind::UnknownDay, 1}, {NoteKind::TutorNotTeacher, 1}},
       {NoteKind::LoadRoundedUp}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    IntakeHarness intake;
    const std::filesystem::path file = intake.OfferSchoolFile(c.body);
    const SchoolCheck check = CheckSchoolFile(file);
    // Each case holds a failure, so the verdict is Error even though later builders still make
    // their notes.
    EXPECT_EQ(check.verdict, RunOutcome::Error);
    for (const auto& [kind, count] : c.noted) {
      const NoteGroup* group = Find(check.summary, kind);
      ASSERT_NE(group, nullptr) << NoteKindName(kind) << "\n" << SummaryText(check.summary);
      EXPECT_EQ(group->count, count) << NoteKindName(kind);
    }
    for (const NoteKind kind : c.notNoted) {
      EXPECT_EQ(Find(check.summary, kind), nullptr) << NoteKindName(kind) << "\n"
                                                    << SummaryText(check.summary);
    }

    // The intake stops at the first failing builder, and its error is the check's error.
    ExpectIntakeEndsWithTheChecksError(intake, check);
  }
}

// Under the window's message: each kind that occurred with its count, without examples;
// the command line's summary has the same lines and the first examples below each kind,
// with how many more there are, or every example when asked.
TEST(RunSummaryTest, GlanceSummaryHasTheCommandLinesLinesWithoutTheExamples) {
  RunSummary summary;
  summary.Begin(RunKind::Intake);
  summary.SetExchange("/z/ZTEMP");
  const std::string exchange = PathToAnsi("/z/ZTEMP");  // with the system's separators
  summary.TableWritten("PROFT", 3);
  // A table written with 0 rows is still listed.
  summary.TableWritten("AULAT", 0);
  for (const char* code : {"P1", "P2", "P3", "P4"}) {
    summary.Note(NoteKind::CodeRenumbered,
                 [&] { return NoteExample{"Profesor", 7, 0, code, {}, {}}; });
  }
  // The lines that every detail level shares, ending in CR LF; the _ansi literal turns the
  // accented text into program text.
  const std::string lines = "Carpeta de intercambio: " + exchange +
                            "\r\n"
                            "Tablas: PROFT 3, AULAT 0\r\n"
                            "Avisos:\r\n"
                            "  Códigos repetidos renumerados: 4\r\n"_ansi;
  EXPECT_EQ(SummaryText(summary, SummaryDetail::Glance), lines);
  // The default detail lists the first three examples and then says how many more there are.
  const std::string firstThree =
      "    Profesor línea 7: 'P1'\r\n"
      "    Profesor línea 7: 'P2'\r\n"
      "    Profesor línea 7: 'P3'\r\n"_ansi;
  EXPECT_EQ(SummaryText(summary), lines + firstThree + "    ... y 1 más\r\n"_ansi);
  // The third argument is appended to the line of how many more, as the hint for asking for all of
  // them.
  EXPECT_EQ(SummaryText(summary, SummaryDetail::Examples, "(--all)"),
            lines + firstThree + "    ... y 1 más (--all)\r\n"_ansi);
  // AllExamples lists the fourth example where the other levels say there is one more.
  EXPECT_EQ(SummaryText(summary, SummaryDetail::AllExamples),
            lines + firstThree + "    Profesor línea 7: 'P4'\r\n"_ansi);
  // True for this summary with four examples; false below for one without notes.
  EXPECT_TRUE(SummaryLeavesOutExamples(summary));

  RunSummary quiet;
  // A Return run tells the result file and how many activities it holds; with no notes it says Sin
  // avisos.
  quiet.Begin(RunKind::Return);
  quiet.ResultWritten("/o/ResultadoTarvoscentro.xml", 12);
  EXPECT_EQ(SummaryText(quiet, SummaryDetail::Glance),
            "Resultado: " + PathToAnsi("/o/ResultadoTarvoscentro.xml") +
                " (12 actividades)\r\nSin avisos\r\n");
  EXPECT_FALSE(SummaryLeavesOutExamples(quiet));
}

// A SOLUC of a million broken rows must not keep a million examples: past the cap of a kind
// only the count grows, and the summary says how many more there were and why they are not
// listed.
TEST(RunSummaryTest, ExamplesOfAKindStopAtTheCapAndTheCountGoesOn) {
  RunSummary summary;
  summary.Begin(RunKind::Return);
  // Five rows past the cap.
  const std::size_t rows = RunSummary::kExamplesKept + 5;
  for (std::size_t row = 1; row <= rows; ++row) {
    summary.Note(NoteKind::SolucNoSlot, [&] {
      return NoteExample{"SOLUC", 0, static_cast<std::int64_t>(row), "MA01", {}, {}};
    });
  }
  const NoteGroup& group = *summary.Notes().at(0);
  EXPECT_EQ(group.count, rows);
  // Examples stop at the cap while the count covers every row.
  EXPECT_EQ(group.examples.size(), RunSummary::kExamplesKept);
  // The examples kept are the first ones: rows are numbered from 1, so the last one kept is row
  // kExamplesKept.
  EXPECT_EQ(group.examples.back().row, static_cast<std::int64_t>(RunSummary::kExamplesKept));
  // Even AllExamples cannot list the five rows past the cap, so it says how many there are and why
  // they are not listed.
  const std::string all = SummaryText(summary, SummaryDetail::AllExamples, "(--all)");
  EXPECT_TRUE(
      all.ends_with("    ... y 5 más (se guardan los 10000 primeros de cada clase)\r\n"_ansi))
      << all.substr(all.size() - 200);
  // The default detail shows three examples, so 10005 rows leave 10002 more.
  EXPECT_TRUE(SummaryText(summary, SummaryDetail::Examples, "(--all)")
                  .ends_with("    ... y 10002 más (--all)\r\n"_ansi));
}

TEST(RunSummaryTest, CheckOfAMissingFileSaysSo) {
  // A path with no file gives NoFile rather than an Error verdict.
  EXPECT_EQ(CheckSchoolFile("/nonexistent/centro.xml").verdict, RunOutcome::NoFile);
}

}  // namespace
}  // namespace tto::testing
