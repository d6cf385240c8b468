#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/ExchangeLookup.h"
#include "os/FolderLock.h"

namespace tto {

// The exchange folder C:\ZTEMP that Velmora shares with us. Velmora runs under Wine, so
// drive C: is a Wine prefix's and ZTEMP is found there whatever its case. Which prefix is
// for the front ends to decide before a run (core/ExchangeLookup.h): the folder they
// settled on, with the rule that chose it, or the text that says why none was.
class ExchangeFolder {
 public:
  // Not decided yet: each use looks the folder up in the stand-alone order, without asking
  // (none or several found is the error that names them).
  ExchangeFolder() = default;
  // A folder named outright (--exchange DIR, or by a test): used as it is.
  explicit ExchangeFolder(std::filesystem::path folder, ExchangeRule rule = ExchangeRule::Option);
  // The lookup's verdict: its folder, or, when it named none, the error whose text tells
  // what was found and ends with howToChoose.
  static ExchangeFolder FromLookup(const ExchangeLookup& lookup, std::string_view howToChoose);

  // The Linux folder; a missing folder is a RunError naming the Windows and Linux paths
  // (and the rule that chose it, when that was not the person's own --exchange).
  std::filesystem::path Resolve() const;
  // Whether FILE exists in the folder (whatever the case of either); false when the
  // folder itself is missing.
  bool HasFile(std::string_view fileName) const;

  // The folder and the rule that chose it, once decided.
  const std::optional<std::filesystem::path>& Folder() const { return folder_; }
  const std::optional<ExchangeRule>& Rule() const { return rule_; }

  static constexpr const char* kWindowsPath = "C:\\ZTEMP";

 private:
  std::optional<std::filesystem::path> folder_;
  std::optional<ExchangeRule> rule_;
  // Why no folder was decided (program text); empty while undecided.
  std::string undecided_;
};

// Takes the exchange folder for one run, until the lock goes away: a second run on the
// same folder (another window, a script) ends at once with a RunError and touches
// nothing, instead of mixing two schools' tables.
files::FolderLock LockForRun(const std::filesystem::path& folder);

}  // namespace tto
