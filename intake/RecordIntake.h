#pragma once

#include <filesystem>

#include "core/RunState.h"

namespace tto {

// Records a completed intake into the exchange folder (core/IntakeRecord.h): the school
// file, the school's code and name as its root states them, and the moment, so the return
// can tell whether the tables are that school's. Called once the tables are in place: a
// record that cannot be written leaves the intake completed and says so in the summary.
void RecordIntake(RunState& state, const std::filesystem::path& exchange) noexcept;

}  // namespace tto
