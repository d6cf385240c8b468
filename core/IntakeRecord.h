#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace tto {

// What the last completed intake into an exchange folder leaves for the return: which
// school the tables came from and when they went in place. Kept in the folder's state
// folder (core/StateFolder.h) as the file "intake", one "Key=value" line each:
//   TransTarvosOrdalis intake 1
//   Exchange=/home/ana/.wine/drive_c/ZTEMP
//   SchoolFile=/home/ana/Ordalis/centro.xml
//   Codigo=41702345          (absent when the school file's root has none)
//   Nombre=IES Almenara del Valle
//   Committed=1760000000     (seconds since 1970, UTC)
// Values are escaped as in every record of the state folder (core/RecordText.h).
struct IntakeRecord {
  std::filesystem::path exchange;     // resolved (ResolvedExchange)
  std::filesystem::path schoolFile;   // as the run picked it
  std::optional<std::string> codigo;  // program text, as the root states it
  std::string nombre;                 // program text
  std::time_t committed = 0;
};

// The record's file for the resolved exchange folder; empty when there is no state folder.
std::filesystem::path IntakeRecordFile(const std::filesystem::path& resolvedExchange);

// Replaces the folder's record atomically. A RunError says why it could not be written.
void WriteIntakeRecord(const IntakeRecord& record);

// The last intake into the resolved exchange folder: the record, or nothing when no intake
// was recorded for it (tables from elsewhere, or the record of another folder sharing the
// key). A record that exists but cannot be read or understood gives its problem instead
// (program text), so the caller can say so and go on without it.
struct IntakeRecordLookup {
  std::optional<IntakeRecord> record;
  std::string problem;
};
IntakeRecordLookup ReadIntakeRecord(const std::filesystem::path& resolvedExchange);

}  // namespace tto
