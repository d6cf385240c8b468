#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "os/FolderLock.h"

namespace tto {

// Which rule chose the exchange folder. Stand-alone, the window and the command line look
// in one order: --exchange DIR; $WINEPREFIX; the folder chosen before; then the known
// prefixes, one of which must hold C:\ZTEMP. Hosted, nothing is searched: the folder is
// that of the prefix Velmora runs in. The looking is the front ends' (wine/ExchangeLookup.h);
// the rule travels with the folder, so that a run's error can say where the folder came from.
enum class ExchangeRule {
  Option,       // --exchange DIR (or a folder a caller gives)
  WinePrefix,   // $WINEPREFIX
  Chosen,       // chosen in the window, in this session
  Remembered,   // chosen before, and remembered
  OnlyOne,      // the one known prefix that holds C:\ZTEMP
  Bridge,       // hosted: the prefix Velmora runs in, as the bridge tells it
  WineDefault,  // hosted without the bridge and without WINEPREFIX: Wine's own ~/.wine
  Velmora,      // on Windows: C:\ZTEMP itself, Velmora's own
};

// The rule for people, to follow "Elegida por": program text.
std::string RuleText(ExchangeRule rule);

// The exchange folder C:\ZTEMP that Velmora shares with us. On Linux Velmora runs under
// Wine, so drive C: is a Wine prefix's and ZTEMP is found there whatever its case. Which prefix is
// for the front ends to decide before a run: the folder they settled on, with the rule
// that chose it, or the text that says why none was. A run never looks for it.
class ExchangeFolder {
 public:
  // Not decided: using it is the error that no folder was chosen.
  ExchangeFolder() = default;
  // A folder named outright (--exchange DIR, or by a test): used as it is.
  explicit ExchangeFolder(std::filesystem::path folder, ExchangeRule rule = ExchangeRule::Option);
  // Not decided, for the reason given (program text): using it is that error.
  static ExchangeFolder Undecided(std::string why);

  // The Linux folder; a missing folder is a RunError naming the Windows and Linux paths
  // (and the rule that chose it, when that was not the person's own --exchange). An
  // undecided folder is a RunError with its reason.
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
  // Why no folder was decided (program text); empty when no reason was given.
  std::string undecided_;
};

// Takes the exchange folder for one run, until the lock goes away: a second run on the
// same folder (another window, a script) ends at once with a RunError and touches
// nothing, instead of mixing two schools' tables.
files::FolderLock LockForRun(const std::filesystem::path& folder);

}  // namespace tto
