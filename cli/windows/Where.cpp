/*
 * On Windows the exchange folder needs no search: --exchange wins, otherwise the fixed C:\ZTEMP is
 * used. DecideExchange and RunWhere both take it from ExchangeOf, so they always agree.
 */
#include "cli/Where.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"

// On Windows, Velmora's exchange folder is C:\ZTEMP itself.

namespace tto::cli {

namespace {

ExchangeFolder ExchangeOf(const Invocation& invocation) {
  if (invocation.exchange) return ExchangeFolder(*invocation.exchange, ExchangeRule::Option);
  return ExchangeFolder(ExchangeFolder::kWindowsPath, ExchangeRule::Velmora);
}

}  // namespace

std::string_view InstallBridgeHelp() {
  // An empty view, so --help shows no install-bridge lines here.
  return {};
}

std::string_view ExchangeOptionHelp() {
  return "  --exchange CARPETA  la carpeta de intercambio; sin ella, C:\\ZTEMP de Velmora\r\n";
}

ExchangeDecision DecideExchange(const Invocation& invocation) {
  ExchangeDecision decision;
  decision.folder = ExchangeOf(invocation);
  // Both of ExchangeOf's constructors set a path, so Folder() is never empty here.
  decision.seen.push_back(*decision.folder.Folder());
  return decision;
}

int RunWhere(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const ExchangeFolder exchange = ExchangeOf(invocation);
  // The folder first and as it is, for scripts.
  out << ToTerminalText(PathToAnsi(*exchange.Folder())) << '\n';
  out << ToTerminalText("Elegida por: " + RuleText(*exchange.Rule()) + "\r\n") << std::flush;
  try {
    // Runs after the printing, so a folder that does not exist is still named with its rule before
    // the error.
    exchange.Resolve();
  } catch (const RunError& error) {
    err << ToTerminalText(error.what()) << '\n';
    return kExitRunError;
  }
  return kExitCompleted;
}

}  // namespace tto::cli
