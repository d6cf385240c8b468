#include "cli/InstallBridge.h"

#include "cli/CommandLine.h"

// On Windows Velmora starts TransTarvosOrdalis.exe itself: there is no Wine to bridge.

namespace tto::cli {

int RunInstallBridge(const std::string&, std::ostream&, std::ostream& err) {
  err << "transtarvos: install-bridge is for Velmora under Wine, on Linux; on Windows, "
         "put TransTarvosOrdalis.exe into Velmora's folder (the installer does)\n";
  return kExitUsage;
}

}  // namespace tto::cli
