#pragma once

#include <cstdint>

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "core/Shell.h"
#include "xml/XmlStreamWriter.h"

namespace tto {

struct SolutionLookups;

// The return run, the form's BImportarClick: writes the result file "ResultadoTarvos" + the
// school file's name from Velmora's solution table SOLUC.
RunOutcome RunReturn(RunState& state, Shell& shell);

enum class ActivityPass { Lessons, Tasks };

// Writes one actividad element into horario, the element open in the result file, for
// every row of SOLUC of the pass that resolves through the working tables (all seven
// tables open). The run's lookups serve both passes, so each working table is read once.
// Notes the rows left out or written with empty codes in the run's summary; answers the
// number of elements written.
std::int64_t EscribirActividades(RunState& state, ActivityPass pass, XmlStreamWriter& horario,
                                 SolutionLookups& lookups);

}  // namespace tto
