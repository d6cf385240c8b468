#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ExchangeFolder.h"
#include "core/RunSummary.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "xml/XmlDocument.h"

namespace tto {

// The state that the two runs share. The main window owns one for its lifetime; the
// command line owns one per invocation.
struct RunState {
  // 2 in hosted mode (Velmora started us with a mode word and its window), else 0.
  int NumParametros = 0;
  // Result flag written for Velmora on closing in hosted mode: 1 after a completed run,
  // -1 after a hosted run that found no file, 0 otherwise.
  int ResultadoTransformacion = 0;
  // Full native path of the school file; kept when a later dialog is cancelled.
  std::filesystem::path FicheroXML;

  // Registries of the catalogue builders: sorted, case-sensitive (ef and EF differ).
  std::set<std::string> CodigosUsados;
  std::set<std::string> NombresUsados;

  // Session lengths in minutes, set by the time-slot builder for the load builder.
  int Duracion1 = 0;
  int Duracion2 = 0;
  int Duracion3 = 0;

  // The slot list: entries in ascending text order, equal entries kept.
  std::vector<std::string> ListBoxPlanti;

  // The current run's document; each run replaces it.
  std::unique_ptr<XmlDocument> DocXML;

  ExchangeFolder exchange;

  // What the current (or last) run wrote and what it left out or changed; each run
  // begins it afresh.
  RunSummary summary;

  // The window's table components, one per table a run opens by name. The return opens
  // all seven through them. In the intake, the catalogue, teacher and room builders write
  // their tables through them, and later builders read those through them; GRUPOST,
  // DIASHORAST, COUNTSES and ASIGT are written through table objects of their builders.
  Table wwTableNomAsg{working_tables::Asignomt().name};
  Table wwTableProfesor{working_tables::Proft().name};
  Table wwTableTramos{working_tables::Diashorast().name};
  Table wwTableAulas{working_tables::Aulat().name};
  Table wwTableGrupos{working_tables::Grupost().name};
  Table wwTableAsig{working_tables::Asigt().name};
  Table wwTableSoluc{working_tables::Soluc().name};

  bool Hosted() const { return NumParametros == 2; }
};

}  // namespace tto
