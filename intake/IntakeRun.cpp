#include "intake/IntakeRun.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/RunGuard.h"
#include "core/RunSteps.h"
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

}  // namespace

RunOutcome RunIntake(RunState& state, Shell& shell) {
  state.summary.Begin(RunKind::Intake);
  AskForSchoolFile(state, shell);
  if (!SchoolFileExists(state.FicheroXML)) {
    return EndWithoutFile(state, shell, messages::kNoExisteArchivo,
                          MissingSchoolFileLine(state.FicheroXML));
  }

  // Velmora reads the tables as one set: they change together or not at all. An error
  // anywhere leaves every table as it was; the open ones are released by their scopes,
  // the cursor comes back, and the flag and the window stay as they were.
  const bool completed = RunReportingErrors(shell, [&] {
    const std::filesystem::path folder = state.exchange.Resolve();
    const files::FolderLock runLock = LockForRun(folder);
    state.DocXML = std::make_unique<XmlDocument>();
    state.DocXML->Load(state.FicheroXML);
    RefuseNothingToConvert(*state.DocXML, state.FicheroXML);
    RemoveLeftoverTemporaries(folder);

    WaitCursor waiting(shell);
    state.summary.SetExchange(folder);
    try {
      RefuseUnreplaceableTables(folder, IntakeTables());
      TableSet tables(folder);
      RunBuilders(state);
      tables.Commit();
    } catch (const TablesHalfChanged&) {
      throw;
    } catch (const RunError& error) {
      throw RunError(error.what() + std::string(messages::kNingunaTablaCambiada));
    }
    RecordIntake(state, folder);
  });
  return completed ? EndCompleted(state, shell) : RunOutcome::Error;
}

}  // namespace tto
