/*
 * Writes and reads the record of the last intake for an exchange folder, kept as a small
 * line-based file in that folder's state folder. WriteIntakeRecord builds the lines with
 * AddRecordLine and replaces the file atomically; ReadIntakeRecord checks the file's kind and
 * size, its first line and required keys, and that it names the same exchange folder. A lookup
 * holds either the record or a problem text, and neither when there is no state folder, no record,
 * or the record belongs to another folder.
 */
#include "core/IntakeRecord.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/RecordText.h"
#include "core/StateFolder.h"
#include "os/AtomicFile.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto {

namespace {

constexpr std::string_view kFirstLine = "TransTarvosOrdalis intake 1";
constexpr std::string_view kFileName = "intake";
// A record is a few lines; a larger file is no record of ours.
constexpr std::size_t kFileLimit = 64 * 1024;

// A lookup with no record and a problem of the form "path: why".
IntakeRecordLookup Unreadable(const std::filesystem::path& file, std::string_view why) {
  return {std::nullopt, PathToAnsi(file) + ": " + std::string(why)};
}

}  // namespace

std::filesystem::path IntakeRecordFile(const std::filesystem::path& resolvedExchange) {
  const std::filesystem::path folder = ExchangeStateFolder(resolvedExchange);
  // No state folder gives an empty path, which WriteIntakeRecord turns into an error and
  // ReadIntakeRecord into an empty lookup.
  if (folder.empty()) return {};
  return folder / kFileName;
}

void WriteIntakeRecord(const IntakeRecord& record) {
  const std::filesystem::path file = IntakeRecordFile(record.exchange);
  if (file.empty()) {
    throw RunError(NoStateFolderText());
  }
  std::string text(kFirstLine);
  text += '\n';
  AddRecordLine(text, "Exchange", PathToUtf8(record.exchange));
  AddRecordLine(text, "SchoolFile", PathToUtf8(record.schoolFile));
  if (record.codigo) AddRecordLine(text, "Codigo", *record.codigo);
  AddRecordLine(text, "Nombre", record.nombre);
  // Written through a 64-bit integer so the digits do not depend on the width of time_t.
  AddRecordLine(text, "Committed", std::to_string(static_cast<std::int64_t>(record.committed)));
  try {
    // The state folder may not exist yet on the first intake; a failure here is reported with the
    // folder's path.
    files::MakeFolders(file.parent_path());
  } catch (const files::FileError& error) {
    throw RunError("No se puede crear la carpeta " + PathToAnsi(file.parent_path()) + ": " +
                   files::ReasonText(error));
  }
  WriteFileAtomically(file, text, "No se puede escribir %s");
}

IntakeRecordLookup ReadIntakeRecord(const std::filesystem::path& resolvedExchange) {
  const std::filesystem::path file = IntakeRecordFile(resolvedExchange);
  if (file.empty()) return {};
  std::vector<std::uint8_t> bytes;
  try {
    // One look tells a missing record from a folder or a device in its place, which is a
    // record that cannot be read.
    const files::PathKind kind = files::KindOf(file);
    if (kind == files::PathKind::Missing) return {};
    if (kind != files::PathKind::RegularFile) return Unreadable(file, "no es un archivo");
    // One byte past the limit is asked for, so that an oversized file is told apart from one of
    // exactly the limit.
    bytes = files::ReadFileRange(file, 0, kFileLimit + 1);
  } catch (const files::FileError& error) {
    return Unreadable(file, files::ReasonText(error));
  }
  if (bytes.size() > kFileLimit) return Unreadable(file, "es demasiado grande");
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  IntakeRecord record;
  bool firstLine = true;
  bool hasExchange = false;
  bool hasCommitted = false;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    // The first line must match exactly; after it, lines that do not split are skipped and unknown
    // keys are ignored.
    if (firstLine) {
      if (line != kFirstLine) return Unreadable(file, "no es un registro de exportación"_ansi);
      firstLine = false;
      continue;
    }
    const std::optional<RecordLine> split = SplitRecordLine(line);
    if (!split) continue;
    const std::string_view key = split->key;
    const std::optional<std::string> value = UnescapedValue(split->value);
    if (!value) return Unreadable(file, "tiene un valor mal escrito");
    if (key == "Exchange") {
      record.exchange = PathFromUtf8(*value);
      hasExchange = true;
    } else if (key == "SchoolFile") {
      record.schoolFile = PathFromUtf8(*value);
    } else if (key == "Codigo") {
      record.codigo = *value;
    } else if (key == "Nombre") {
      record.nombre = *value;
    } else if (key == "Committed") {
      const std::optional<long long> seconds = RecordNumber(*value);
      if (!seconds) return Unreadable(file, "tiene una fecha mal escrita");
      record.committed = static_cast<std::time_t>(*seconds);
      hasCommitted = true;
    }
  }
  // Still true only when the file had no lines at all, so an empty file is told apart from one
  // that lacks keys.
  if (firstLine) return Unreadable(file, "está vacío"_ansi);
  if (!hasExchange || !hasCommitted) return Unreadable(file, "está incompleto"_ansi);
  // Another exchange folder whose path shares the key: not this folder's record.
  if (record.exchange != resolvedExchange) return {};
  return {std::move(record), {}};
}

}  // namespace tto
