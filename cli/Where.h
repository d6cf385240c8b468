#pragma once

#include <ostream>

#include "cli/CommandLine.h"
#include "core/ExchangeFolder.h"
#include "wine/ExchangeLookup.h"

namespace tto::cli {

// What the command line tells a person whose exchange folder it cannot decide (program text).
inline constexpr const char* kHowToChooseExchange =
    "Indique la carpeta con --exchange CARPETA, o el prefijo con la variable WINEPREFIX.";

// The exchange folder of a run: the order of looking, with --exchange first.
ExchangeLookup LookUpExchange(const Invocation& invocation);

// `transtarvos where`: prints the exchange folder a run would use and why (which rule chose
// it); when none or several are found, says so on err. Answers the exit status: 0 when the
// folder exists, 1 otherwise.
int RunWhere(const Invocation& invocation, std::ostream& out, std::ostream& err);

}  // namespace tto::cli
