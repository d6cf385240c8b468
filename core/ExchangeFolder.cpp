#include "core/ExchangeFolder.h"

#include <cstdlib>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "dbase/Table.h"
#include "os/FileError.h"
#include "os/FileNames.h"

namespace tto {

namespace {

std::filesystem::path WineDriveC() {
  std::filesystem::path prefix;
  if (const char* wine = std::getenv("WINEPREFIX"); wine != nullptr && *wine != '\0') {
    prefix = wine;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    prefix = std::filesystem::path(home) / ".wine";
  } else {
    prefix = ".wine";
  }
  return prefix / "dosdevices" / "c:";
}

}  // namespace

ExchangeFolder::ExchangeFolder(std::filesystem::path overrideFolder)
    : override_(std::move(overrideFolder)) {}

std::filesystem::path ExchangeFolder::Resolve() const {
  std::filesystem::path expected;
  std::filesystem::path found;
  if (override_) {
    expected = *override_;
    if (files::FolderExists(expected)) found = expected;
  } else {
    const std::filesystem::path driveC = WineDriveC();
    expected = driveC / "ZTEMP";
    found = FindFileIgnoringCase(driveC, "ZTEMP");
    if (!found.empty() && !files::FolderExists(found)) found.clear();
  }
  if (found.empty()) {
    throw RunError("No existe la carpeta de intercambio " + std::string(kWindowsPath) + " (" +
                   PathToAnsi(expected) + ")");
  }
  return found;
}

files::FolderLock LockForRun(const std::filesystem::path& folder) {
  try {
    if (std::optional<files::FolderLock> lock = files::FolderLock::TryTake(folder)) {
      return std::move(*lock);
    }
  } catch (const files::FileError& error) {
    throw RunError("No se puede reservar la carpeta de intercambio " + PathToAnsi(folder) + ": " +
                   files::ReasonText(error.code().value()));
  }
  throw RunError("Hay otra conversión en curso en la carpeta de intercambio "_ansi +
                 PathToAnsi(folder) +
                 ": espere a que termine y vuelva a intentarlo. No se ha modificado nada.");
}

bool ExchangeFolder::HasFile(std::string_view fileName) const {
  try {
    const std::filesystem::path file = FindFileIgnoringCase(Resolve(), fileName);
    return !file.empty() && files::IsRegularFile(file);
  } catch (const RunError&) {
    return false;
  }
}

}  // namespace tto
