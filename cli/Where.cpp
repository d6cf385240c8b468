/*
 * Answers `transtarvos where` with the exchange folder that would be used and how it was chosen.
 * RunWhere prints the folder alone on the first line, then its origin, then checks that the folder
 * can be resolved.
 */
#include "cli/Where.h"

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"
#include "wine/ExchangeMemory.h"

namespace tto::cli {

ExchangeLookup LookUpExchange(const Invocation& invocation) {
  return tto::LookUpExchange(invocation.exchange, UserFolders::Current());
}

int RunWhere(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const UserFolders folders = UserFolders::Current();
  const ExchangeLookup lookup = tto::LookUpExchange(invocation.exchange, folders);
  // With no folder decided, nothing goes to standard output and the status is 1.
  if (!lookup.folder) {
    err << ToTerminalText(UndecidedText(lookup, kHowToChooseExchange)) << '\n';
    return kExitRunError;
  }
  // The folder first and as it is, for scripts: $(transtarvos where | head -n 1).
  out << lookup.folder->string() << '\n';
  std::string text = ExchangeOrigin(*lookup.folder, lookup.rule, folders);
  if (lookup.rule == ExchangeRule::Remembered) {
    text += "Recordada en: " + PathToAnsi(ExchangeMemoryFile(folders)) + "\r\n";
  }
  if (lookup.forgotten) {
    text += "La carpeta elegida antes ya no existe: " + PathToAnsi(*lookup.forgotten) + "\r\n";
  }
  // The text is flushed before Resolve, so it is already out when the check fails and answers 1
  // after the folder has been printed.
  out << ToTerminalText(text) << std::flush;
  try {
    ExchangeFolder(*lookup.folder, lookup.rule).Resolve();
  } catch (const RunError& error) {
    err << ToTerminalText(error.what()) << '\n';
    return kExitRunError;
  }
  return kExitCompleted;
}

}  // namespace tto::cli
