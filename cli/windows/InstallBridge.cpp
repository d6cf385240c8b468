#include "cli/InstallBridge.h"

#include "base/AnsiLiteral.h"
#include "cli/CliShell.h"
#include "cli/CommandLine.h"

// On Windows Velmora starts TransTarvosOrdalis.exe itself: there is no Wine to bridge.

namespace tto::cli {

int RunInstallBridge(const std::string&, std::ostream&, std::ostream& err) {
  err << ToTerminalText(
             "transtarvos: install-bridge es para Velmora bajo Wine, en Linux; en Windows, "
             "TransTarvosOrdalis.exe va en la carpeta de Velmora (el instalador lo pone allí)"_ansi)
      << '\n';
  return kExitUsage;
}

}  // namespace tto::cli
