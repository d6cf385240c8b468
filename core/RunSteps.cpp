#include "core/RunSteps.h"

#include <filesystem>
#include <system_error>

#include "base/AnsiText.h"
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

std::string MissingSchoolFileLine(const std::filesystem::path& path) {
  if (path.empty()) return {};
  try {
    switch (files::KindOf(path)) {
      case files::PathKind::RegularFile:
        return {};
      case files::PathKind::Missing:
        return "Falta el archivo XML: " + PathToAnsi(path);
      case files::PathKind::Folder:
        return "El archivo XML elegido es una carpeta: " + PathToAnsi(path);
      case files::PathKind::Other:
        break;
    }
  } catch (const files::FileError&) {
    return {};  // reading it tells the person why it cannot be read
  }
  return "El archivo XML elegido no es un archivo: " + PathToAnsi(path);
}

RunOutcome EndWithoutFile(RunState& state, Shell& shell, const char* message,
                          std::string_view detail) {
  std::string text = message;
  if (!detail.empty()) text += "\r\n" + std::string(detail);
  shell.ShowMessage(text, MessageKind::Warning);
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
