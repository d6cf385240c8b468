#include "core/RunSteps.h"

#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "core/RunSummary.h"
#include "os/FileError.h"
#include "os/Files.h"

namespace tto {

namespace {

std::filesystem::path FullPath(std::filesystem::path picked) {
  if (picked.empty()) return picked;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(picked, ec);
  return ec ? picked : full;
}

}  // namespace

void AskForSchoolFile(RunState& state, Shell& shell) {
  // A cancelled dialog is a run without a file: reusing an earlier run's file would
  // rewrite tables or a result the person did not ask for.
  if (auto picked = shell.PickSchoolFile()) {
    state.FicheroXML = FullPath(std::move(*picked));
  } else {
    state.FicheroXML.clear();
  }
}

bool SchoolFileExists(const std::filesystem::path& path) {
  if (path.empty()) return false;
  try {
    return files::KindOf(path) == files::PathKind::RegularFile;
  } catch (const files::FileError&) {
    return true;  // it may well be there: reading it tells the person why it cannot be read
  }
}

RunOutcome EndWithoutFile(RunState& state, Shell& shell, const char* message) {
  shell.ShowMessage(message, MessageKind::Warning);
  if (state.Hosted()) {
    state.ResultadoTransformacion = -1;
    shell.CloseMainWindow();
  }
  return RunOutcome::NoFile;
}

RunOutcome EndCompleted(RunState& state, Shell& shell) {
  state.ResultadoTransformacion = 1;
  shell.ShowCompleted(messages::kProcesoFinalizado,
                      SummaryText(state.summary, SummaryDetail::Glance));
  if (state.Hosted()) shell.CloseMainWindow();
  return RunOutcome::Completed;
}

}  // namespace tto
