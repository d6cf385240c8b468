#pragma once

#include <optional>

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "core/Shell.h"

namespace tto {

// The undo of an intake: puts back a generation of kept tables (core/Generations.h), the
// newest when no number is given, whole or not at all, under the run lock and through the
// same commit as an intake; the tables it replaces are kept as a generation of their own,
// so that an undo can be undone too. The school's record of the last intake goes back with
// the tables. A generation that is missing, incomplete or damaged is refused before any
// table is touched, as is a table that Velmora holds.
RunOutcome RunUndo(RunState& state, Shell& shell, std::optional<int> generation);

}  // namespace tto
