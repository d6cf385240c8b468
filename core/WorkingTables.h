#pragma once

// Velmora's tables in the exchange folder, each defined once: the seven working tables as
// the intake writes them, and SOLUC, the timetable Velmora writes for the return. Every
// builder, the return, Velmora's stand-in, the tests and the benchmarks take the names and
// fields from here, so a table cannot drift apart between its writer and its readers.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/Table.h"

namespace tto {

struct TableSchema {
  std::string name;  // upper case, no extension: "PROFT"
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
};

namespace working_tables {

// The tables' names: upper case, no extension.
inline constexpr std::string_view kAsignomt = "ASIGNOMT";
inline constexpr std::string_view kProft = "PROFT";
inline constexpr std::string_view kAulat = "AULAT";
inline constexpr std::string_view kGrupost = "GRUPOST";
inline constexpr std::string_view kDiashorast = "DIASHORAST";
inline constexpr std::string_view kCountses = "COUNTSES";
inline constexpr std::string_view kAsigt = "ASIGT";
inline constexpr std::string_view kSoluc = "SOLUC";
// Velmora's courses, which it derives from GRUPOST: the intake removes the table with
// every rebuild of the groups, and Velmora makes it anew.
inline constexpr std::string_view kCursost = "CURSOST";

// The seven working tables, in the order the intake writes them.
inline constexpr std::array<std::string_view, 7> kIntakeTables = {
    kAsignomt, kProft, kAulat, kGrupost, kDiashorast, kCountses, kAsigt};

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
