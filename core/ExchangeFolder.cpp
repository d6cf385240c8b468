#include "core/ExchangeFolder.h"

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/FileError.h"
#include "os/FileNames.h"
#include "os/Files.h"

namespace tto {

namespace {

// The rules that name a folder of Wine's, which the person may not know the program uses.
std::string WhyThisFolder(ExchangeRule rule) {
  if (rule == ExchangeRule::Option || rule == ExchangeRule::Velmora) return {};
  return "\r\nLa carpeta la indica " + RuleText(rule) + ".";
}

// "C:\ZTEMP (where it is)"; on Windows, where it is C:\ZTEMP itself, the name once.
std::string Named(const std::filesystem::path& folder) {
  const std::string path = PathToAnsi(folder);
  if (path == ExchangeFolder::kWindowsPath) return path;
  return std::string(ExchangeFolder::kWindowsPath) + " (" + path + ")";
}

}  // namespace

std::string RuleText(ExchangeRule rule) {
  switch (rule) {
    case ExchangeRule::Option:
      return "la opción --exchange"_ansi;
    case ExchangeRule::WinePrefix:
      return "la variable WINEPREFIX";
    case ExchangeRule::Chosen:
      return "la elección hecha en la ventana"_ansi;
    case ExchangeRule::Remembered:
      return "la elección recordada de una vez anterior"_ansi;
    case ExchangeRule::OnlyOne:
      return "la búsqueda (es el único prefijo de Wine conocido con C:\\ZTEMP)"_ansi;
    case ExchangeRule::Bridge:
      return "Velmora: es el prefijo de Wine en que se ejecuta";
    case ExchangeRule::WineDefault:
      return "el prefijo de Wine por omisión (~/.wine), pues WINEPREFIX no está definida"_ansi;
    case ExchangeRule::Velmora:
      return "Velmora: es su carpeta de intercambio en Windows";
  }
  return {};
}

ExchangeFolder::ExchangeFolder(std::filesystem::path folder, ExchangeRule rule)
    : folder_(std::move(folder)), rule_(rule) {}

ExchangeFolder ExchangeFolder::Undecided(std::string why) {
  ExchangeFolder undecided;
  undecided.undecided_ = std::move(why);
  return undecided;
}

std::filesystem::path ExchangeFolder::Resolve() const {
  if (!folder_) {
    if (!undecided_.empty()) throw RunError(undecided_);
    throw RunError("No se ha elegido la carpeta de intercambio " + std::string(kWindowsPath) +
                   ": no se sabe en qué prefijo de Wine están las tablas de Velmora."_ansi);
  }
  // "No existe" only where the system says so: a folder that cannot be looked at (no
  // permission above it, a failing disk) is told as such.
  const auto IsFolder = [&](const std::filesystem::path& folder) {
    try {
      return files::KindOf(folder) == files::PathKind::Folder;
    } catch (const files::FileError& error) {
      throw RunError("No se puede consultar la carpeta de intercambio " + Named(folder) + ": " +
                     files::ReasonText(error) + WhyThisFolder(*rule_));
    }
  };
  if (IsFolder(*folder_)) return *folder_;
  // A prefix's ZTEMP renamed in another case since it was looked up is still the one.
  if (*rule_ != ExchangeRule::Option && folder_->has_parent_path()) {
    const std::filesystem::path found =
        FindFileIgnoringCase(folder_->parent_path(), folder_->filename().string());
    if (!found.empty() && IsFolder(found)) return found;
  }
  throw RunError("No existe la carpeta de intercambio " + Named(*folder_) + WhyThisFolder(*rule_));
}

files::FolderLock LockForRun(const std::filesystem::path& folder) {
  try {
    if (std::optional<files::FolderLock> lock = files::FolderLock::TryTake(folder)) {
      return std::move(*lock);
    }
  } catch (const files::FileError& error) {
    throw RunError("No se puede reservar la carpeta de intercambio " + PathToAnsi(folder) + ": " +
                   files::ReasonText(error));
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
  } catch (const files::FileError&) {
    return true;  // the folder cannot be read: the run opening the file says why
  }
}

}  // namespace tto
