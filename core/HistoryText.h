#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/Generations.h"
#include "core/RunHistory.h"

namespace tto {

// What `transtarvos history` prints and the window's "Historial…" shows, in program text
// with CR LF line breaks: the kept generations of tables, then every run, newest first.
std::string HistoryText(const std::filesystem::path& exchange,
                        const std::vector<Generation>& generations,
                        const std::vector<RunEntry>& runs);

// The question before an undo: which run's change it takes back, when, from which school
// file, and that the tables now in place are kept in turn (program text, CR LF).
std::string UndoQuestion(const Generation& generation);

// A moment as people read it here: "13/12/2026 15:20:01", local time.
std::string MomentText(std::time_t moment);

// The run's word for people: "exportación", "importación", "deshacer".
std::string_view RunWordText(std::string_view run);

}  // namespace tto
