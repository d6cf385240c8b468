#include "cli/Where.h"
#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"
#include "wine/ExchangeLookup.h"
#include "wine/ExchangeMemory.h"

// On Linux, Velmora's C:\ZTEMP is in the Wine prefix it runs in.

namespace tto::cli {

namespace {

// What the command line tells a person whose exchange folder it cannot decide (program text).
constexpr const char* kHowToChooseExchange =
    "Indique la carpeta con --exchange CARPETA, o el prefijo con la variable WINEPREFIX.";

}  // namespace

std::string_view InstallBridgeHelp() {
  return "  transtarvos install-bridge CARPETA\r\n"
         "      Pone el puente TransTarvosOrdalis.exe en la carpeta de Velmora, para que\r\n"
         "      Velmora bajo Wine abra esta ventana. CARPETA: una ruta de Unix dentro del\r\n"
         "      prefijo de Wine, o de Windows (C:\\Velmora) de $WINEPREFIX (~/.wine).\r\n"_ansi;
}

std::string_view ExchangeOptionHelp() {
  return "  --exchange CARPETA  la carpeta de intercambio; sin ella, C:\\ZTEMP de Velmora,\r\n"
         "                      buscada en los prefijos de Wine ('transtarvos where' dice\r\n"
         "                      cuál se usa y por qué)\r\n"_ansi;
}

ExchangeDecision DecideExchange(const Invocation& invocation) {
  const ExchangeLookup lookup = LookUpExchange(invocation.exchange, UserFolders::Current());
  ExchangeDecision decision;
  if (lookup.folder) decision.seen.push_back(*lookup.folder);
  if (lookup.search) {
    for (const ExchangeCandidate& candidate : lookup.search->found) {
      decision.seen.push_back(candidate.folder);
    }
  }
  if (!lookup.folder && lookup.search && lookup.search->found.size() > 1) {
    decision.several = UndecidedText(lookup, kHowToChooseExchange);
  }
  // None found is the run's own error, where the run meets it.
  decision.folder = DecidedExchange(lookup, kHowToChooseExchange);
  return decision;
}

int RunWhere(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const UserFolders folders = UserFolders::Current();
  const ExchangeLookup lookup = LookUpExchange(invocation.exchange, folders);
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
