#include "core/ExchangeFolder.h"

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "dbase/Table.h"
#include "os/FileError.h"
#include "os/FileNames.h"

namespace tto {

namespace {

// The rules that name a folder of Wine's, which the person may not know the program uses.
std::string WhyThisFolder(ExchangeRule rule) {
  if (rule == ExchangeRule::Option) return {};
  return "\r\nLa carpeta la indica " + RuleText(rule) + ".";
}

}  // namespace

ExchangeFolder::ExchangeFolder(std::filesystem::path folder, ExchangeRule rule)
    : folder_(std::move(folder)), rule_(rule) {}

ExchangeFolder ExchangeFolder::FromLookup(const ExchangeLookup& lookup,
                                          std::string_view howToChoose) {
  if (lookup.folder) return ExchangeFolder(*lookup.folder, lookup.rule);
  ExchangeFolder undecided;
  undecided.undecided_ = UndecidedText(lookup, howToChoose);
  return undecided;
}

std::filesystem::path ExchangeFolder::Resolve() const {
  if (!folder_) {
    if (!undecided_.empty()) throw RunError(undecided_);
    return FromLookup(LookUpExchange(std::nullopt, UserFolders::Current()), {}).Resolve();
  }
  // "No existe" only where the system says so: a folder that cannot be looked at (no
  // permission above it, a failing disk) is told as such.
  const auto IsFolder = [&](const std::filesystem::path& folder) {
    try {
      return files::KindOf(folder) == files::PathKind::Folder;
    } catch (const files::FileError& error) {
      throw RunError("No se puede consultar la carpeta de intercambio " +
                     std::string(kWindowsPath) + " (" + PathToAnsi(folder) +
                     "): " + files::ReasonText(error.code().value()) + WhyThisFolder(*rule_));
    }
  };
  if (IsFolder(*folder_)) return *folder_;
  // A prefix's ZTEMP renamed in another case since it was looked up is still the one.
  if (*rule_ != ExchangeRule::Option && folder_->has_parent_path()) {
    const std::filesystem::path found =
        FindFileIgnoringCase(folder_->parent_path(), folder_->filename().string());
    if (!found.empty() && IsFolder(found)) return found;
  }
  throw RunError("No existe la carpeta de intercambio " + std::string(kWindowsPath) + " (" +
                 PathToAnsi(*folder_) + ")" + WhyThisFolder(*rule_));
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
  } catch (const files::FileError&) {
    return true;  // the folder cannot be read: the run opening the file says why
  }
}

}  // namespace tto
