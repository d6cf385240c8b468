#pragma once

// Velmora's tables in the exchange folder, each defined once: the seven working tables as
// the intake writes them, and SOLUC, the timetable Velmora writes for the return. Every
// builder, the return, Velmora's stand-in, the tests and the benchmarks take the names and
// fields from here, so a table cannot drift apart between its writer and its readers.

#include <string>
#include <vector>

#include "dbase/Table.h"

namespace tto {

struct TableSchema {
  std::string name;  // upper case, no extension: "PROFT"
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
};

namespace working_tables {

// Subjects and activity types. ABREV_GESTION is longer than a level-4 field name, so the
// store writes level 7.
const TableSchema& Asignomt();
const TableSchema& Proft();
// EDIFICIO and MAXALUM are Velmora's to fill; ABREV_GESTION needs level 7.
const TableSchema& Aulat();
const TableSchema& Grupost();
const TableSchema& Diashorast();
// The session lengths, with a production index on NSES.
const TableSchema& Countses();
const TableSchema& Asigt();

// SOLUC as Velmora writes it: DIA and HORA numeric. The return reads only these fields,
// by name, and also takes DIA and HORA stored as text.
const TableSchema& Soluc();

}  // namespace working_tables

// Creates the table from its schema: its old files go, an empty table takes their place.
void CreateTable(const std::filesystem::path& folder, const TableSchema& schema);

}  // namespace tto
