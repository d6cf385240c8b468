#pragma once

#include <ostream>

#include "cli/CommandLine.h"
#include "core/ExchangeFolder.h"

namespace tto::cli {

// `transtarvos history`: prints the kept generations of tables and the runs on the
// exchange folder, newest first, and with --report writes them as JSON. Answers the exit
// status: 0, or 1 when the folder or the history cannot be read, or the report cannot be
// written.
int RunHistoryCommand(const Invocation& invocation, const ExchangeFolder& exchange,
                      std::ostream& out, std::ostream& err);

}  // namespace tto::cli
