#include "intake/IntakeRun.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/Generations.h"
#include "core/Messages.h"
#include "core/RunGuard.h"
#include "core/RunHistory.h"
#include "core/RunSteps.h"
#include "core/StateFolder.h"
#include "core/WorkingTables.h"
#include "dbase/TableSet.h"
#include "intake/IntakeBuilders.h"
#include "intake/NothingToConvert.h"
#include "intake/RecordIntake.h"

namespace tto {

namespace {

// Every table the builders write, for the check that all of them can be replaced before
// the first is touched.
std::vector<std::string> IntakeTables() {
  std::vector<std::string> names;
  for (const IntakeBuilder& builder : IntakeBuilders()) {
    for (const std::string_view table : builder.tables) names.emplace_back(table);
  }
  return names;
}

// Every table the intake changes: those it writes and CURSOST, which it deletes. They are
// kept as one generation, so that an undo gives Velmora back the whole set as it was.
std::vector<std::string> ChangedTables() {
  std::vector<std::string> names = IntakeTables();
  names.emplace_back(working_tables::kCursost);
  return names;
}

// The school file's root: which school the tables will be of.
RunSummary::School SchoolOf(const XmlDocument& document, const std::filesystem::path& file) {
  RunSummary::School school{file, std::nullopt, {}};
  const XmlNode root = document.DocumentElement();
  if (root.HasAttribute("Codigo")) school.codigo = root.AttributeText("Codigo");
  if (root.HasAttribute("Nombre")) school.nombre = root.AttributeText("Nombre");
  return school;
}

}  // namespace

RunOutcome RunIntake(RunState& state, Shell& shell) {
  state.summary.Begin(RunKind::Intake);
  AskForSchoolFile(state, shell);
  if (!SchoolFileExists(state.FicheroXML)) {
    RecordRun(state, RunOutcome::NoFile, {});
    return EndWithoutFile(state, shell, messages::kNoExisteArchivo,
                          MissingSchoolFileLine(state.FicheroXML));
  }

  // Velmora reads the tables as one set: they change together or not at all. An error
  // anywhere leaves every table as it was; the open ones are released by their scopes,
  // the cursor comes back, and the flag and the window stay as they were.
  std::string error;
  const bool completed = RunReportingErrors(
      shell,
      [&] {
        const std::filesystem::path folder = state.exchange.Resolve();
        const files::FolderLock runLock = LockForRun(folder);
        state.DocXML = std::make_unique<XmlDocument>();
        state.DocXML->Load(state.FicheroXML);
        state.summary.SetSchool(SchoolOf(*state.DocXML, state.FicheroXML));
        RefuseNothingToConvert(*state.DocXML, state.FicheroXML);
        RemoveLeftoverTemporaries(folder);

        WaitCursor waiting(shell);
        state.summary.SetExchange(folder);
        const std::filesystem::path resolved = ResolvedExchange(folder);
        GenerationKeeper keeper(resolved, ChangedTables());
        try {
          RefuseUnreplaceableTables(folder, IntakeTables());
          TableSet tables(folder);
          RunBuilders(state);
          tables.Commit(&keeper);
        } catch (const TablesHalfChanged&) {
          throw;
        } catch (const RunError& error) {
          throw RunError(error.what() + std::string(messages::kNingunaTablaCambiada));
        }
        const RunSummary::School& school = *state.summary.SchoolOf();
        EndGeneration(state.summary, keeper,
                      {"intake", state.FicheroXML, school.codigo, school.nombre, std::nullopt});
        RecordIntake(state, folder);
      },
      &error);
  RecordRun(state, completed ? RunOutcome::Completed : RunOutcome::Error, error);
  return completed ? EndCompleted(state, shell) : RunOutcome::Error;
}

}  // namespace tto
