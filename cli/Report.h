#pragma once

#include <string>
#include <string_view>

#include "core/RunOutcome.h"
#include "core/RunSummary.h"

namespace tto::cli {

// The run's summary as JSON (UTF-8): run ("intake", "return", "check"), outcome ("completed",
// "nofile", "error"), error (null when there was none), exchange, tables (name -> rows), result
// (path and activities, or null), notes (kind, title, count, and every example). errorText is
// program text.
std::string ReportJson(const RunSummary& summary, RunOutcome outcome, std::string_view errorText);

// A JSON string (UTF-8, quoted and escaped) from program text.
std::string JsonString(std::string_view ansiText);

}  // namespace tto::cli
