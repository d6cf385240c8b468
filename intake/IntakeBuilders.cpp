#include <array>

#include "base/RunError.h"
#include "core/WorkingTables.h"
#include "intake/IntakeBuilders.h"

namespace tto {

namespace {

constexpr unsigned Step(int place) {
  return 1u << place;
}

// Places in the order below.
enum : int { kMaterias, kActividades, kProfesores, kAulas, kGrupos, kTramos, kAsignaciones };

constexpr std::string_view kAsignomt[] = {working_tables::kAsignomt};
constexpr std::string_view kProft[] = {working_tables::kProft};
constexpr std::string_view kAulat[] = {working_tables::kAulat};
constexpr std::string_view kGrupost[] = {working_tables::kGrupost};
constexpr std::string_view kSlots[] = {working_tables::kDiashorast, working_tables::kCountses};
constexpr std::string_view kAsigt[] = {working_tables::kAsigt};

// ASIGT's builder holds ASIGNOMT and GRUPOST open while it writes, and divides the loads by
// the session lengths.
constexpr std::array<IntakeBuilder, 7> kBuilders = {{
    {CrearTablaMaterias, kAsignomt, 0},
    {CrearTablaActividades, {}, Step(kMaterias)},
    {CrearTablaProfesores, kProft, 0},
    {CrearTablaAulas, kAulat, 0},
    {CrearTablaGrupos, kGrupost, Step(kProfesores)},
    {CrearTablaTramos, kSlots, 0},
    {CrearTablaAsignaciones, kAsigt, Step(kMaterias) | Step(kGrupos) | Step(kTramos)},
}};
static_assert(kAsignaciones + 1 == kBuilders.size());

}  // namespace

std::span<const IntakeBuilder> IntakeBuilders() {
  return kBuilders;
}

void RunBuilders(RunState& state) {
  for (const IntakeBuilder& builder : kBuilders) builder.build(state);
}

std::optional<std::string> RunBuildersPastErrors(RunState& state) {
  std::optional<std::string> firstError;
  unsigned completed = 0;
  for (std::size_t place = 0; place < kBuilders.size(); ++place) {
    const IntakeBuilder& builder = kBuilders[place];
    // A builder whose earlier steps failed would read tables that are not there or
    // lengths never set, and note what is not so.
    if ((builder.needs & completed) != builder.needs) continue;
    try {
      builder.build(state);
      completed |= Step(static_cast<int>(place));
    } catch (const RunError& error) {
      if (!firstError) firstError = error.what();
    }
  }
  return firstError;
}

}  // namespace tto
