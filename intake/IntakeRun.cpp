#include "intake/IntakeRun.h"

#include <algorithm>

#include "base/AnsiText.h"
#include "core/Messages.h"
#include "core/RunGuard.h"
#include "core/RunSteps.h"
#include "intake/Builders.h"
#include "intake/SchoolFileCheck.h"

namespace tto {

namespace {

// What an error leaves behind, for the person who must decide what to do next: the
// tables rebuilt before it and those left as they were.
std::string TablesAfterError(const RebuildRecord& rebuilt) {
  std::string done;
  std::string kept;
  for (const IntakeBuilder& builder : IntakeBuilders()) {
    for (const std::string_view table : builder.tables) {
      const bool isRebuilt = std::find(rebuilt.Tables().begin(), rebuilt.Tables().end(), table) !=
                             rebuilt.Tables().end();
      std::string& list = isRebuilt ? done : kept;
      list += list.empty() ? "" : ", ";
      list += table;
    }
  }
  return "\r\nTablas reconstruidas: " + (done.empty() ? std::string("ninguna") : done) +
         ".\r\nTablas sin cambios: " + (kept.empty() ? std::string("ninguna") : kept) + ".";
}

}  // namespace

RunOutcome BExportarClick(RunState& state, Shell& shell) {
  state.summary.Begin("intake");
  AskForSchoolFile(state, shell);
  if (!SchoolFileExists(state.FicheroXML)) {
    return EndWithoutFile(state, shell, messages::kNoExisteArchivo);
  }

  // An error ends the run where it happens: every table is either rebuilt whole or left
  // as it was, the open ones are released by their scopes, the cursor comes back, and the
  // flag and the window stay as they were.
  const bool completed = RunReportingErrors(shell, [&] {
    const std::filesystem::path folder = state.exchange.Resolve();
    const files::FolderLock runLock = LockForRun(folder);
    state.DocXML = std::make_unique<XmlDocument>();
    state.DocXML->Load(state.FicheroXML);
    RefuseNothingToConvert(*state.DocXML, state.FicheroXML);
    RemoveLeftoverTemporaries(folder);

    WaitCursor waiting(shell);
    state.summary.SetExchange(PathToAnsi(folder));
    RebuildRecord rebuilt;
    try {
      RunBuilders(state);
    } catch (const RunError& error) {
      throw RunError(error.what() + TablesAfterError(rebuilt));
    }
  });
  return completed ? EndCompleted(state, shell) : RunOutcome::Error;
}

}  // namespace tto
