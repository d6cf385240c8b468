#pragma once

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "core/Shell.h"

namespace tto {

// The intake run, the form's BExportarClick: asks for a school file and rebuilds Velmora's
// working tables from it.
RunOutcome RunIntake(RunState& state, Shell& shell);

}  // namespace tto
