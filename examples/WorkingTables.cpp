/*
 * Loads the six working tables an intake leaves in the exchange folder into the vectors of
 * WorkingTables. ForEachRow opens one table, hands each row to a callback and closes it again, so
 * only one table is open at a time. Rows are appended in file order, so a row's position is the
 * index other code uses, as in tables.slots[p.slot] when writing the solution. A missing table
 * stops the read with a RunError before any later table is read.
 */
#include "examples/WorkingTables.h"

#include <functional>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "winrules/Conversions.h"

namespace tto::standin {

namespace {

// Walks every row of one table, which stays open only for the walk.
void ForEachRow(const std::filesystem::path& folder, const std::string& name,
                const std::function<void(const Table&)>& visit) {
  // Looked up ignoring case; an empty path means no file of that name exists.
  if (FindFileIgnoringCase(folder, name + ".DBF").empty()) {
    throw RunError(name + ".DBF is missing in " + PathToAnsi(folder) +
                   ": run the intake first (transtarvos intake --exchange " + PathToAnsi(folder) +
                   " SCHOOLFILE.xml)");
  }
  Table table{name};
  OpenTable open(table, folder);
  // An empty table calls visit never and leaves the vector empty.
  for (table.First(); !table.Eof(); table.Next()) visit(table);
  open.Close();
}

}  // namespace

WorkingTables ReadWorkingTables(const std::filesystem::path& folder) {
  WorkingTables tables;
  ForEachRow(folder, working_tables::Diashorast().name, [&](const Table& t) {
    // StrToInt raises a RunError on text that is no integer, which ends the whole read.
    tables.slots.push_back({StrToInt(t.Text("DIA")), StrToInt(t.Text("HORA"))});
  });
  ForEachRow(folder, working_tables::Grupost().name, [&](const Table& t) {
    tables.groups.push_back({t.Text("ABREV"), t.Text("TURNO"), t.Text("NIVEL"), t.Text("CURSO"),
                             t.Text("GRUPO"), t.Text("TUTOR")});
  });
  ForEachRow(folder, working_tables::Proft().name, [&](const Table& t) {
    tables.teachers.push_back({t.Text("ABREV"), t.Text("DEPART")});
  });
  ForEachRow(folder, working_tables::Aulat().name, [&](const Table& t) {
    tables.rooms.push_back({t.Text("ABREV"), t.Text("NOMBRE")});
  });
  ForEachRow(folder, working_tables::Asignomt().name, [&](const Table& t) {
    tables.activities.push_back(
        {t.Text("COD"), t.Text("NOMBRE"), t.Text("ABREV_GESTION"), t.Text("ESTAREA") == "True"});
  });
  ForEachRow(folder, working_tables::Asigt().name, [&](const Table& t) {
    // HORAS is read as a float, so a load may carry fractional hours.
    tables.loads.push_back({t.Text("CASIG"), t.Text("CGRUP"), t.Text("TURNO"), t.Text("NIVEL"),
                            t.Text("CURSO"), t.Text("GRUPO"), t.Text("CTAREA"), t.Float("HORAS")});
  });
  return tables;
}

}  // namespace tto::standin
