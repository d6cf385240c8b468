/*
 * Writes a timetable into a freshly created SOLUC table, lessons first and then tasks, each list
 * sorted by slot, group and teacher. Slot, group, teacher and room indexes into the working tables
 * become day, hour and abbreviation fields; a negative index writes 0 or an empty text instead of
 * indexing.
 */
#include "examples/Solution.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "core/WorkingTables.h"
#include "dbase/Table.h"

namespace tto::standin {

namespace {

std::vector<Placement> InTimetableOrder(std::vector<Placement> rows) {
  const auto key = [](const Placement& p) {
    // Rows without a slot get INT_MAX and sort after every placed row; the stable sort keeps input
    // order among equal keys.
    return std::tuple(p.slot < 0 ? INT_MAX : p.slot, p.group, p.teacher);
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Placement& a, const Placement& b) { return key(a) < key(b); });
  return rows;
}

}  // namespace

void WriteSolution(const std::filesystem::path& folder, const WorkingTables& tables,
                   const Timetable& timetable) {
  CreateTable(folder, working_tables::Soluc());
  Table soluc{working_tables::Soluc().name};
  OpenTable open(soluc, folder);
  for (const auto* rows : {&timetable.lessons, &timetable.tasks}) {
    for (const Placement& p : InTimetableOrder(*rows)) {
      soluc.Append();
      soluc.SetText("ASIG", p.asig);
      soluc.SetText("TAREA", p.tarea);
      // An unplaced row is written as day 0, hour 0, which is how the written table marks it.
      soluc.SetInteger("DIA", p.slot < 0 ? 0 : tables.slots[p.slot].dia);
      soluc.SetFloat("HORA", p.slot < 0 ? 0 : tables.slots[p.slot].hora);
      soluc.SetText("CODGRUPO", p.group < 0 ? std::string() : tables.groups[p.group].abrev);
      soluc.SetText("PROF", p.teacher < 0 ? std::string() : tables.teachers[p.teacher].abrev);
      soluc.SetText("AULA", p.room < 0 ? std::string() : tables.rooms[p.room].abrev);
      soluc.Post();
    }
  }
  open.Close();
}

}  // namespace tto::standin
