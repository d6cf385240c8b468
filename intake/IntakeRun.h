#pragma once

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "core/Shell.h"

namespace tto {

// The intake run: asks for a school file and rebuilds Velmora's working tables from it.
RunOutcome BExportarClick(RunState& state, Shell& shell);

}  // namespace tto
