#pragma once

// The history of runs on an exchange folder: each intake, return and undo adds one line to
// the file "history" in the folder's state folder (core/StateFolder.h), beside the kept
// tables, so that `transtarvos history` and the window can tell what happened to the tables
// and when. The file begins with "TransTarvosOrdalis history 1" and the exchange folder;
// each run is one line of tab-separated, escaped fields (core/RecordText.h):
//   when  run  outcome  school file  Codigo  Nombre  what it did  the error's first line

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunOutcome.h"
#include "core/RunState.h"

namespace tto {

struct RunEntry {
  std::time_t when = 0;
  std::string run;      // "intake", "return", "undo"
  std::string outcome;  // "completed", "nofile", "error"
  std::filesystem::path schoolFile;
  std::optional<std::string> codigo;  // program text
  std::string nombre;                 // program text
  std::string done;                   // what it did, at a glance (program text)
  std::string error;                  // the first line of its error (program text)
};

// Adds the entry to the resolved exchange folder's history. Answers why it could not
// (program text), or an empty text.
std::string AppendRunHistory(const std::filesystem::path& resolvedExchange,
                             const RunEntry& entry) noexcept;

// The history of the resolved exchange folder, newest first; empty when there is none. A
// line that cannot be read is left out. Throws a RunError when the file cannot be read.
std::vector<RunEntry> ReadRunHistory(const std::filesystem::path& resolvedExchange);

// Adds the run that has just ended to its exchange folder's history: what the summary says
// it did, its school file and school, its outcome and error. A run whose exchange folder
// was never decided touched nothing and is not added. A history that cannot be written is
// a note in the summary, unless the run already noted that the state folder failed it.
void RecordRun(RunState& state, RunOutcome outcome, std::string_view error) noexcept;

}  // namespace tto
