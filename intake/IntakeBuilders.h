#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/RunState.h"

namespace tto {

// The table builders of the intake run. Each reads state.DocXML and rebuilds its tables in
// the exchange folder; an error ends the run (RunError).
void CrearTablaMaterias(RunState& state);
void CrearTablaActividades(RunState& state);
void CrearTablaProfesores(RunState& state);
void CrearTablaAulas(RunState& state);
void CrearTablaGrupos(RunState& state);
void CrearTablaTramos(RunState& state);
void CrearTablaAsignaciones(RunState& state);

// One step of the intake: its builder, the tables it rebuilds (none for the activity types,
// which extend the catalogue), and the earlier steps whose tables or values it reads, as a
// set of their places in the order.
struct IntakeBuilder {
  void (*build)(RunState& state);
  std::span<const std::string_view> tables;
  unsigned needs;
};

// The builders in the one order the intake calls them: the activity types extend the
// catalogue the subjects start, groups look tutors up in PROFT, and the loads use the
// session lengths of the time slots.
std::span<const IntakeBuilder> IntakeBuilders();

// Calls every builder in order; the first error ends the intake there.
void RunBuilders(RunState& state);

// Calls every builder in order and goes on after an error with each builder whose earlier
// steps all completed, so their notes are made as far as they can be. Answers the first
// error's text, the one the intake would end with, or nothing when every builder completed.
std::optional<std::string> RunBuildersPastErrors(RunState& state);

}  // namespace tto
