/*
 * Keeps each exchange folder's history of runs as a text file in its state folder. RecordRun
 * builds a RunEntry from the run's state and summary. AppendRunHistory adds that entry as one
 * escaped, tab-separated line under an exclusive open, and trims the file once it grows past
 * kTrimAt. ReadRunHistory parses the file back, newest first. The two header lines, the version
 * and the exchange folder, go only into a new file and are checked on reading, because folders
 * that share the key share the file.
 */
#include "core/RunHistory.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "core/RecordText.h"
#include "core/StateFolder.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto {

namespace {

namespace fs = std::filesystem;

// Must match exactly on reading: a file with any other first line is refused with a RunError.
constexpr std::string_view kFirstLine = "TransTarvosOrdalis history 1";
// The fields of each run's line; ParseEntry refuses fewer and ignores any past the eighth.
constexpr std::size_t kFieldCount = 8;
// The history keeps its newest runs: past kTrimAt bytes (some five thousand runs) the
// oldest lines go, down to half of it. A larger file than kReadLimit is no history of ours.
constexpr std::uint64_t kTrimAt = 1 << 20;
// 4 << 20 bytes is four times kTrimAt, the most that reading and trimming ask for from the start
// of the file.
constexpr std::size_t kReadLimit = 4 << 20;

fs::path HistoryFile(const fs::path& resolvedExchange) {
  const fs::path state = ExchangeStateFolder(resolvedExchange);
  // An empty path stands for a folder with no state folder: AppendRunHistory reports it, and
  // ReadRunHistory answers with no runs.
  return state.empty() ? fs::path() : state / "history";
}

std::string EntryLine(const RunEntry& entry) {
  // The array's order is the file's field order, and ParseEntry reads it back by index.
  const std::string fields[kFieldCount] = {
      std::to_string(static_cast<long long>(entry.when)),
      entry.run,
      entry.outcome,
      PathToUtf8(entry.schoolFile),
      entry.codigo ? "=" + *entry.codigo : std::string(),  // "=": an empty code is a code
      entry.nombre,
      entry.done,
      entry.error};
  std::string line;
  for (const std::string& field : fields) {
    // Tabs go only between fields. EscapedValue turns a tab inside a field into \t, so every tab
    // in the line separates two fields.
    if (!line.empty()) line += '\t';
    line += EscapedValue(field);
  }
  line += '\n';
  return line;
}

std::optional<RunEntry> ParseEntry(std::string_view line) {
  std::vector<std::string> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    // For the last field find gives npos, and substr(0, npos) takes the rest of the line.
    std::optional<std::string> field = UnescapedValue(line.substr(0, tab));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  if (fields.size() < kFieldCount) return std::nullopt;
  const std::optional<long long> when = RecordNumber(fields[0]);
  // A line whose time is not a whole number is left out like any other unreadable line.
  if (!when) return std::nullopt;
  RunEntry entry;
  entry.when = static_cast<std::time_t>(*when);
  entry.run = std::move(fields[1]);
  entry.outcome = std::move(fields[2]);
  entry.schoolFile = PathFromUtf8(fields[3]);
  // Strips the '=' that EntryLine puts before a present code: "=41702345" gives "41702345", "="
  // gives an empty code, and an empty field gives no code.
  if (!fields[4].empty()) entry.codigo = fields[4].substr(1);
  entry.nombre = std::move(fields[5]);
  entry.done = std::move(fields[6]);
  entry.error = std::move(fields[7]);
  return entry;
}

// What the run did, at a glance.
std::string DoneText(const RunSummary& summary) {
  // Pieces come in a fixed order, each only when the summary has it. An undo of copy 3 that wrote
  // no tables gives "copia 3 repuesta; ". An intake that wrote tables of 10 and 5 rows and kept
  // copy 4 gives "2 tablas, 15 filas; tablas anteriores en la copia 4".
  std::string done;
  if (const auto& restored = summary.RestoredGeneration()) {
    done = "copia " + std::to_string(*restored) + " repuesta; ";
  }
  if (!summary.Tables().empty()) {
    std::int64_t rows = 0;
    for (const auto& table : summary.Tables()) rows += table.second;
    done += std::to_string(summary.Tables().size()) + " tablas, " + std::to_string(rows) + " filas";
  }
  if (const auto& result = summary.ResultFile()) {
    done += PathToAnsi(result->path) + " (" + std::to_string(result->activities) + " actividades)";
  }
  if (const auto& kept = summary.KeptGeneration()) {
    done += "; tablas anteriores en la copia " + std::to_string(*kept);
  }
  return done;
}


// Drops the oldest runs of a history grown past kTrimAt, keeping its first two lines (what
// it is, and of which folder) and the newest runs, replaced in one step.
void TrimHistory(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = files::ReadFileRange(file, 0, kReadLimit);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string_view rest = text;
  TakeLine(rest);
  TakeLine(rest);
  // The two TakeLine calls step over the header, and every byte before rest is kept unchanged.
  std::string kept(text.substr(0, text.size() - rest.size()));
  while (rest.size() > kTrimAt / 2) TakeLine(rest);
  kept += rest;
  WriteFileAtomically(file, kept, "No se puede escribir %s");
}

}  // namespace


std::string AppendRunHistory(const fs::path& resolvedExchange, const RunEntry& entry) noexcept {
  try {
    const fs::path file = HistoryFile(resolvedExchange);
    // With no state folder the run cannot be added, and the reason goes back as program text.
    if (file.empty()) return NoStateFolderText();
    try {
      files::MakeFolders(file.parent_path());
      // Opened for exclusive use, so the size read next is still the end of the file when the line
      // is written there.
      std::unique_ptr<os::File> history = os::Env::Current().Open(
          file, {os::OpenFor::Create::IfMissing, os::OpenFor::Access::ReadWrite,
                 os::OpenFor::Locking::Exclusive});
      std::uint64_t end = history->Info().size;
      std::string text;
      // An empty file is new, so it gets the header before its first run.
      if (end == 0) {
        text = std::string(kFirstLine) + '\n';
        AddRecordLine(text, "Exchange", PathToUtf8(resolvedExchange));
      }
      text += EntryLine(entry);
      history->WriteAt(end,
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      history->Sync();
      history->Close();
      // Trimming comes after Close, once the new line is synced. For example, a file of 1048000
      // bytes plus a 700-byte line passes 1048576 and is trimmed.
      if (end + text.size() > kTrimAt) TrimHistory(file);
    } catch (const files::FileError& error) {
      return "no se puede escribir " + PathToAnsi(error.path()) + ": " + files::ReasonText(error);
    } catch (const RunError& error) {
      return error.what();
    }
    return {};
  } catch (...) {
    // Any other exception is reported as memory running out, because letting it leave a noexcept
    // function would end the program.
    return "no hay memoria suficiente";
  }
}

std::vector<RunEntry> ReadRunHistory(const fs::path& resolvedExchange) {
  std::vector<RunEntry> entries;
  const fs::path file = HistoryFile(resolvedExchange);
  // No state folder or no file yet means no runs, not an error.
  if (file.empty() || !files::Exists(file)) return entries;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = files::ReadFileRange(file, 0, kReadLimit);
  } catch (const files::FileError& error) {
    throw RunError("No se puede leer el historial " + PathToAnsi(file) + ": " +
                   files::ReasonText(error));
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (TakeLine(text) != kFirstLine) {
    throw RunError("No se puede leer el historial " + PathToAnsi(file) +
                   ": no es un historial de TransTarvosOrdalis");
  }
  const std::optional<RecordLine> exchange = SplitRecordLine(TakeLine(text));
  // A missing or unreadable second line counts as another folder's history.
  const std::optional<std::string> path = exchange ? UnescapedValue(exchange->value) : std::nullopt;
  // Another exchange folder that shares the key: not this folder's history.
  if (!path || PathFromUtf8(*path) != resolvedExchange) return entries;
  while (!text.empty()) {
    // Unreadable lines are skipped one at a time, so a damaged line costs only its own run.
    if (std::optional<RunEntry> entry = ParseEntry(TakeLine(text))) {
      entries.push_back(std::move(*entry));
    }
  }
  // Lines are appended oldest first, so reversing them gives newest first.
  std::reverse(entries.begin(), entries.end());
  return entries;
}

void RecordRun(RunState& state, RunOutcome outcome, std::string_view error) noexcept {
  try {
    const RunSummary& summary = state.summary;
    fs::path folder = summary.Exchange();
    // A run that ended before the summary learned its folder still uses the folder that the
    // exchange decided, when there is one.
    if (folder.empty() && state.exchange.Folder()) folder = *state.exchange.Folder();
    if (folder.empty()) return;
    RunEntry entry;
    entry.when = os::Env::Current().Now();
    entry.run = RunKindWord(summary.Run());
    entry.outcome = OutcomeWord(outcome);
    // FicheroXML is the fallback; the school file in the summary wins when it is not empty.
    entry.schoolFile = state.FicheroXML;
    if (const auto& school = summary.SchoolOf()) {
      if (!school->file.empty()) entry.schoolFile = school->file;
      entry.codigo = school->codigo;
      entry.nombre = school->nombre;
    }
    entry.done = DoneText(summary);
    // Only the error's first line is kept: "Falta X\r\nDetalle" keeps "Falta X", and with no line
    // break npos keeps the whole text.
    entry.error = std::string(error.substr(0, error.find_first_of("\r\n")));
    std::string problem = AppendRunHistory(ResolvedExchange(folder), entry);
    if (problem.empty()) return;
    // The state folder that failed the run once is said once.
    for (const NoteKind kind :
         {NoteKind::IntakeNotRecorded, NoteKind::TablesNotKept, NoteKind::ResultNotKept}) {
      if (summary.Has(kind)) return;
    }
    // The problem travels in the example's detail; Note calls the lambda at most once, so moving
    // the problem is safe.
    state.summary.Note(NoteKind::HistoryNotWritten,
                       [&] { return NoteExample{{}, 0, 0, {}, {}, std::move(problem)}; });
  } catch (...) {
    // Out of memory: the run has ended all the same.
  }
}

}  // namespace tto
