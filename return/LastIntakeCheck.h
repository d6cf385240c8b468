#pragma once

#include <filesystem>
#include <string>

#include "core/RunState.h"

namespace tto {

// Holds the school file and SOLUC against the last intake recorded for the exchange folder
// (core/IntakeRecord.h), once SOLUC is open. A school file whose root gives another code
// than the recorded school's is a RunError naming both schools; the same school under
// another name or from another file, and a SOLUC written before the last intake, are notes.
// Without a record (tables from elsewhere) nothing is checked; a record that cannot be read
// is a note.
void CheckAgainstLastIntake(RunState& state, const std::filesystem::path& exchange,
                            const std::string& codigo, const std::string& nombre);

}  // namespace tto
