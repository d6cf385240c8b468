#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "core/ExchangeFolder.h"

namespace tto::cli {

// The exchange folder of a command, as the command line decides it: --exchange DIR first;
// on Windows, C:\ZTEMP itself; on Linux, the order of looking through Wine's prefixes
// (wine/ExchangeLookup.h). Each system has its own body: WhereLinux.cpp, WhereWindows.cpp.
struct ExchangeDecision {
  // The folder, or an undecided one whose error says why.
  ExchangeFolder folder;
  // Every exchange folder seen on the way: a report must not land on a table of any.
  std::vector<std::filesystem::path> seen;
  // The search found several, one in each Wine prefix: which one is for the person to say
  // (program text; empty otherwise). A run must not start.
  std::string several;
};

ExchangeDecision DecideExchange(const Invocation& invocation);

// `transtarvos where`: prints the exchange folder a run would use and why (which rule chose
// it); when none or several are found, says so on err. Answers the exit status: 0 when the
// folder exists, 1 otherwise.
int RunWhere(const Invocation& invocation, std::ostream& out, std::ostream& err);

// The system's own lines of --help (program text, CR LF): install-bridge's (none where
// there is no Wine to bridge), and the default of --exchange.
std::string_view InstallBridgeHelp();
std::string_view ExchangeOptionHelp();

}  // namespace tto::cli
