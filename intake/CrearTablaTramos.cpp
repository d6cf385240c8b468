#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/RunError.h"
#include "core/Weekdays.h"
#include "core/WorkingTables.h"
#include "intake/BuilderReads.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/SlotEntry.h"
#include "winrules/Conversions.h"

// DIASHORAST: the week's time slots, numbered from 1 within each day; COUNTSES: how many
// slots have each length, with the first three lengths met becoming the session lengths.

namespace tto {
namespace {

const char* DayName(int number) {
  const Weekday* day = WeekdayByNumber(number);
  return day == nullptr ? "" : day->name;
}

[[noreturn]] void UnknownDay(std::size_t position, const XmlNode& session, const std::string& dia) {
  std::string where = "la sesión "_ansi + std::to_string(position);
  if (const long line = session.Line(); line > 0) {
    where += " (línea "_ansi + std::to_string(line) + ")";
  }
  std::string letters;
  for (const Weekday& day : kWeek) {
    if (!letters.empty()) letters += ", ";
    letters += day.letter;
  }
  throw RunError("El día '"_ansi + dia + "' de " + where +
                 " no empieza por ninguna de las letras " + letters);
}

// Fills the slot list: one entry per session with a day (slot_entry::Make), in ascending
// text order, equal entries kept. With HH:MM times that order is day, then start, then
// end. Answers each entry's line in the school file.
std::vector<long> CollectSlots(const XmlDocument& document, std::vector<std::string>& slots) {
  slots.clear();
  std::vector<long> lines;
  const XmlNodeList sessions = document.SelectNodes(reads::kSesiones.path);
  if (!TakesMainList(sessions)) return lines;
  std::vector<std::pair<std::string, long>> entries;
  entries.reserve(sessions.Count());
  for (std::size_t i = 0; i < sessions.Count(); ++i) {
    const XmlNode session = sessions.Item(i);
    std::string dia;
    reads::ReadAttributes(session, reads::kSesiones.attributes, dia);
    if (dia.empty()) continue;
    const Weekday* day = WeekdayByLetter(dia.front());
    if (day == nullptr) UnknownDay(i + 1, session, dia);
    std::string start;
    std::string end;
    reads::ReadAttributes(session, reads::kSesionTimes, start, end);
    entries.emplace_back(slot_entry::Make(static_cast<char>('0' + day->number), start, end),
                         session.Line());
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  slots.reserve(entries.size());
  lines.reserve(entries.size());
  for (auto& [entry, line] : entries) {
    slots.push_back(std::move(entry));
    lines.push_back(line);
  }
  return lines;
}

// The slot entry no longer knows its Sesion element; the error names the times it holds
// and the element's line.
int PieceAsInteger(std::string_view entry, long line, slot_entry::Piece piece) {
  try {
    return StrToInt(slot_entry::Cut(entry, piece));
  } catch (const RunError& error) {
    const std::size_t blank = entry.find(' ');
    const std::string_view times =
        blank == std::string_view::npos ? entry : entry.substr(blank + 1);
    throw RunError(std::string(error.what()) + "\r\nEn las horas '" + std::string(times) +
                   "' (atributos HoraInicio y HoraFin de la Sesion del día "_ansi +
                   std::string(slot_entry::Cut(entry, slot_entry::kDay)) + ", línea "_ansi +
                   std::to_string(line) + ") del archivo del centro.");
  }
}

// Cuts each entry at its fixed positions and appends its row. A time that is not HH:MM
// shifts the positions; a piece that then does not read as an integer ends the run with
// the conversion error (the table, rebuilt whole or not at all, is then left as it was). Answers
// the MINUTOS text of each row.
std::vector<std::string> WriteSlotRows(RunState& state, const std::vector<std::string>& slots,
                                       const std::vector<long>& lines, Table& table) {
  std::vector<std::string> lengths;
  lengths.reserve(slots.size());
  int previousDay = 0;
  int slotNumber = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string& entry = slots[i];
    const int day = PieceAsInteger(entry, lines[i], slot_entry::kDay);
    if (day != previousDay) {
      slotNumber = 0;
      previousDay = day;
    }
    ++slotNumber;
    // One piece per statement: the pieces convert in their order in the entry, so the
    // error shown is always that of the first bad one.
    const int startHour = PieceAsInteger(entry, lines[i], slot_entry::kStartHour);
    const int startMinute = PieceAsInteger(entry, lines[i], slot_entry::kStartMinute);
    const int endHour = PieceAsInteger(entry, lines[i], slot_entry::kEndHour);
    const int endMinute = PieceAsInteger(entry, lines[i], slot_entry::kEndMinute);
    const int start = startHour * 60 + startMinute;
    const int end = endHour * 60 + endMinute;
    const std::string minutes = std::to_string(end - start);
    if (end < start) {
      state.summary.Note(NoteKind::NegativeLength, [&] {
        return NoteExample{"Sesion",
                           lines[i],
                           0,
                           std::string(DayName(day)),
                           std::string(slot_entry::Cut(entry, slot_entry::kTimes)),
                           minutes + " minutos"};
      });
    }

    table.Append();
    table.SetText("DIHO", std::to_string(day) + std::to_string(slotNumber));
    table.SetText("DIA", std::to_string(day));
    table.SetText("TEXTODIA", DayName(day));
    table.SetText("HORA", std::to_string(slotNumber));
    table.SetText("TEXTOHOR", slot_entry::Cut(entry, slot_entry::kTimes));
    table.SetText("HORADESDE", slot_entry::Cut(entry, slot_entry::kStart));
    table.SetText("HORAHASTA", slot_entry::Cut(entry, slot_entry::kEnd));
    table.SetText("MINUTOS", minutes);
    table.SetText("PLANTILLA", "");
    table.Post();
    lengths.push_back(minutes);
  }
  return lengths;
}

struct LengthCount {
  std::string length;
  int slots = 0;
};

// The tally in the order in which each length first occurs.
std::vector<LengthCount> TallyLengths(const std::vector<std::string>& lengths) {
  std::vector<LengthCount> tally;
  std::unordered_map<std::string, std::size_t> rowOf;
  for (const std::string& length : lengths) {
    const auto [it, isNew] = rowOf.try_emplace(length, tally.size());
    if (isNew) tally.push_back({length, 0});
    ++tally[it->second].slots;
  }
  return tally;
}

}  // namespace

void CrearTablaTramos(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  Table diasHorasTable(working_tables::Diashorast().name);
  OpenTable diasHoras(diasHorasTable, folder, working_tables::Diashorast().fields);
  const std::vector<long> lines = CollectSlots(*state.DocXML, state.ListBoxPlanti);

  const std::vector<std::string> lengths =
      WriteSlotRows(state, state.ListBoxPlanti, lines, *diasHoras);
  const std::int64_t slotRows = diasHoras->RecordCount();

  state.Duracion1 = 0;
  state.Duracion2 = 0;
  state.Duracion3 = 0;
  const TableSchema& countses = working_tables::Countses();
  Table countSesTable(countses.name);
  OpenTable countSes(countSesTable, folder, countses.fields, countses.indexes);
  // Each row of COUNTSES carries its final count straight away: the same rows, in the same
  // order, as counting up row by row, without searching the table once per slot.
  const std::vector<LengthCount> tally = TallyLengths(lengths);
  for (const LengthCount& entry : tally) {
    countSes->Append();
    countSes->SetText("DURACION", entry.length);
    countSes->SetInteger("NSES", entry.slots);
    countSes->Post();
  }
  const std::int64_t lengthRows = countSes->RecordCount();
  int* sessionLengths[] = {&state.Duracion1, &state.Duracion2, &state.Duracion3};
  for (std::size_t i = 0; i < tally.size() && i < 3; ++i) {
    *sessionLengths[i] = StrToInt(tally[i].length);
  }

  countSes.Close();
  diasHoras.Close();
  state.summary.TableWritten(diasHorasTable.TableName(), slotRows);
  state.summary.TableWritten(countSesTable.TableName(), lengthRows);
}

}  // namespace tto
