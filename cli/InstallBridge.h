#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace tto::cli {

// `transtarvos install-bridge FOLDER`: puts the Wine bridge TransTarvosOrdalis.exe into
// Velmora's folder, the one that fits the Wine prefix's architecture, with the file
// TransTarvosOrdalis.path beside it that names our native window program. FOLDER is a Unix
// path inside a prefix (wine/WinePrefix.h), or a Windows path (C:\Velmora) of the prefix
// $WINEPREFIX (~/.wine when unset), found whatever the case of its names. Answers the exit
// status.
int RunInstallBridge(const std::string& folder, std::ostream& out, std::ostream& err);
//
// The bridge and the native program are looked for beside the running program: an
// installed tree (bin/, share/transtarvosordalis/bridge/winNN/) or this build's tree
// (cli/, app/, bridge/winNN/). Their file names are the bridge's protocol
// (wine/BridgeProtocol.h).

}  // namespace tto::cli
