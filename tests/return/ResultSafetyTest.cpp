// A return never turns a SOLUC that lies, or a file that is no school file, into a result
// that replaces a good one without a word: a header that undercounts its rows and an
// earlier result picked as the school file are refused, rows Velmora did not place are
// notes, and an earlier result is never replaced by one without activities.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/RunHistory.h"
#include "core/StateFolder.h"
#include "return/KeepPreviousResult.h"
#include "tests/return/ReturnHarness.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

const SolucRow kLesson = {"MA01", "CCM", "1", "1", "1A", "P1", "AU1"};
const SolucRow kTask = {"GUAR", "GUAR", "2", "1", "", "P2", "AU1"};
const char* const kEarlierResult =
    "<?xml version=\"1.0\"?>\n<Centro Codigo=\"28001234\"><horario><actividad/></horario>"
    "</Centro>\n";

void ExpectMessageHas(const std::string& message, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' not in: " << message;
  }
}

// SOLUC's header made to count fewer rows than the file holds, as a writer that stopped
// before updating it leaves the table.
void UndercountSoluc(const ReturnHarness& harness, std::uint32_t count) {
  const std::filesystem::path soluc = harness.exchange / "SOLUC.DBF";
  std::fstream file(soluc, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(4);
  const char bytes[4] = {static_cast<char>(count), static_cast<char>(count >> 8),
                         static_cast<char>(count >> 16), static_cast<char>(count >> 24)};
  file.write(bytes, 4);
}

TEST(LyingSoluc, HeaderCountingFewerRowsThanTheFileHoldsIsRefusedAndKeepsTheEarlierResult) {
  for (const std::uint32_t count : {0u, 2u}) {
    SCOPED_TRACE(count);
    ReturnHarness harness;
    harness.WriteWorkingTables();
    harness.WriteSoluc({kLesson, kLesson, kTask, kTask});
    UndercountSoluc(harness, count);
    harness.schools.Write("ResultadoTarvoscentro.xml", kEarlierResult);
    harness.OfferSchoolFile(SchoolFileXml());

    harness.Run();

    EXPECT_EQ(harness.outcome, RunOutcome::Error);
    ExpectMessageHas(harness.shell.messages.back(),
                     {"SOLUC",
                      "da\xF1"
                      "ada",
                      "cuenta " + std::to_string(count) + " registros", "contiene 4",
                      "no termin\xF3", "Velmora", "No se ha escrito el archivo de resultado"});
    EXPECT_EQ(ReadFileBytes(harness.ResultPath()), kEarlierResult);
    UndercountSoluc(harness, 4);  // the true count again, for the tables to open
    harness.ExpectNoTableHeld();
  }
}

TEST(LyingSoluc, RowsVelmoraDidNotPlaceAreNotedWithTheirRows) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({{"MA01", "CCM", "0", "1", "1A", "P1", "AU1"},  // row 1: day 0
                      kLesson,
                      {"MA01", "CCM", "1", "0", "1A", "P1", "AU1"},  // row 3: slot 0
                      {"GUAR", "GUAR", "", "1", "", "P2", "AU1"},    // row 4: day blank
                      {"GUAR", "GUAR", "1", "", "", "P2", "AU1"}});  // row 5: slot blank
  harness.OfferSchoolFile(SchoolFileXml());

  harness.Run();

  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  EXPECT_EQ(harness.Result()->Activities().size(), 1u);
  const std::vector<const NoteGroup*> notes = harness.state.summary.Notes();
  ASSERT_EQ(notes.size(), 1u) << SummaryText(harness.state.summary);
  EXPECT_EQ(notes[0]->kind, NoteKind::SolucNotPlaced);
  EXPECT_EQ(notes[0]->count, 4u);
  std::vector<std::int64_t> rows;
  for (const NoteExample& example : notes[0]->examples) rows.push_back(example.row);
  EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 3, 4, 5}));  // lessons first, every row
}

TEST(EmptyResult, NeverReplacesAnEarlierResult) {
  const struct {
    const char* name;
    std::vector<SolucRow> rows;
  } cases[] = {{"no row placed", {{"MA01", "CCM", "0", "0", "1A", "P1", "AU1"}}},
               {"no row resolves", {{"XX99", "CCM", "1", "1", "1A", "P1", "AU1"}}},
               {"SOLUC without rows", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReturnHarness harness;
    harness.WriteWorkingTables();
    harness.WriteSoluc(c.rows);
    harness.schools.Write("ResultadoTarvoscentro.xml", kEarlierResult);
    harness.OfferSchoolFile(SchoolFileXml());

    harness.Run();

    EXPECT_EQ(harness.outcome, RunOutcome::Error);
    ExpectMessageHas(harness.shell.messages.back(),
                     {"ninguna actividad", "ResultadoTarvoscentro.xml",
                      "No se ha escrito el archivo de resultado"});
    EXPECT_EQ(ReadFileBytes(harness.ResultPath()), kEarlierResult);
    EXPECT_EQ(harness.SchoolFolderFiles(),
              (std::vector<std::string>{"ResultadoTarvoscentro.xml", "centro.xml"}));
    harness.ExpectNoTableHeld();
  }
}

TEST(EmptyResult, WithoutAnEarlierResultIsWrittenAndSaysSolucHadRows) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({{"XX99", "CCM", "1", "1", "1A", "P1", "AU1"}});
  harness.OfferSchoolFile(SchoolFileXml());

  harness.Run();

  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  ASSERT_TRUE(harness.Result().has_value());
  EXPECT_TRUE(harness.Result()->Activities().empty());
  const std::vector<const NoteGroup*> notes = harness.state.summary.Notes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back()->kind, NoteKind::EmptyResult) << SummaryText(harness.state.summary);
  EXPECT_EQ(notes.back()->examples.at(0).detail, "1 filas");
}

// An earlier result renamed and picked in the dialog instead of the school file is refused
// (under its own name: ReturnRunTest); a school file is never refused for its name.
TEST(ResultAsSchoolFile, RenamedIsRefusedAndNoSchoolFileIsForItsName) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson});
  harness.OfferSchoolFile(SchoolFileXml());
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed);
  const std::string result = ReadFileBytes(harness.ResultPath());

  const std::filesystem::path renamed = harness.schools.Write("horario-final.xml", result);
  harness.shell.dialogAnswers.push_back(renamed);
  harness.Run();
  EXPECT_EQ(harness.outcome, RunOutcome::Error);
  ExpectMessageHas(harness.shell.messages.back(), {"horario-final.xml", "archivo de resultado",
                                                   "No se ha escrito el archivo de resultado"});
  EXPECT_FALSE(std::filesystem::exists(harness.schools / "ResultadoTarvoshorario-final.xml"));
  EXPECT_EQ(ReadFileBytes(harness.ResultPath()), result);

  // A school file whose name looks like a result's, and one whose root holds a horario
  // beside the school's data.
  const std::string withHorario =
      SchoolFileXml("<horario/><Aulas><Aula Codigo=\"A1\" Denominacion=\"A1\"/></Aulas>\n");
  for (const auto& [name, xml] :
       {std::pair<std::string, std::string>{"ResultadoTarvosX.xml", SchoolFileXml()},
        {"con-horario.xml", withHorario}}) {
    SCOPED_TRACE(name);
    harness.OfferSchoolFile(xml, name);
    harness.Run();
    EXPECT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  }
}

}  // namespace
}  // namespace tto::testing

namespace tto::testing {
namespace {

// A return made from the wrong tables replaces a good result: the one it replaced is kept
// in the state folder (only the last), and the history has the return.
TEST(PreviousResult, IsKeptOutsideTheExchangeFolderAndTheReturnIsInTheHistory) {
  ReturnHarness harness;
  harness.WriteWorkingTables();
  harness.WriteSoluc({kLesson, kTask});
  harness.schools.Write("ResultadoTarvoscentro.xml", kEarlierResult);
  harness.OfferSchoolFile(SchoolFileXml());
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();

  const std::filesystem::path resolved = ResolvedExchange(harness.exchange.path());
  const std::filesystem::path kept = PreviousResultFolder(resolved) / "ResultadoTarvoscentro.xml";
  EXPECT_EQ(ReadFileBytes(kept), kEarlierResult);
  const std::string written = ReadFileBytes(harness.ResultPath());
  EXPECT_NE(written, kEarlierResult);

  // The next return keeps the result the first one wrote, and only that.
  harness.OfferSame();
  harness.Run();
  ASSERT_EQ(harness.outcome, RunOutcome::Completed) << harness.shell.messages.back();
  EXPECT_EQ(ReadFileBytes(kept), written);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept.parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  const std::vector<RunEntry> runs = ReadRunHistory(resolved);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].run, "return");
  EXPECT_EQ(runs[0].outcome, "completed");
  EXPECT_EQ(runs[0].schoolFile, harness.schools / "centro.xml");
  EXPECT_NE(runs[0].done.find("ResultadoTarvoscentro.xml ("), std::string::npos) << runs[0].done;
}

}  // namespace
}  // namespace tto::testing
