// The commit of a set of tables: what waits, the commit record, the renames and their
// undoing, and the completion of a commit that a killed run left half done.

#include "dbase/TableSet.h"

#include <algorithm>
#include <sstream>

#include "base/AnsiLiteral.h"
#include "dbase/TableImpl.h"
#include "os/AtomicFile.h"
#include "os/FileIo.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "os/OpenFiles.h"

namespace tto {

using namespace tables;

namespace {

namespace fs = std::filesystem;

TableSet* currentSet = nullptr;

constexpr std::string_view kRecordFirstLine = "transtarvos commit 1";
constexpr std::string_view kRecordLastLine = "end";

// The commit record's name: hidden, and one of our temporaries, so Velmora and every
// listing of tables pass it by.
fs::path RecordPath(const fs::path& folder) {
  return files::TemporaryPath(folder / "TABLAS", "commit");
}

// Where an old file waits while its replacement takes its name.
fs::path AsidePath(const fs::path& target) {
  return files::TemporaryPath(target, "old");
}

using files::Exists;

void Rename(const fs::path& from, const fs::path& to) {
  files::RenameFile(from, to);
}

// One file of the commit: the temporary that takes the target's name.
struct Move {
  fs::path temporary;
  fs::path target;
};

// What a commit does, as its record states it.
struct Plan {
  std::vector<std::string> tables;
  std::vector<bool> indexed;
  std::vector<Move> moves;
  std::vector<std::string> deletions;
};

Plan PlanOf(const fs::path& folder, const std::vector<TableSet::Waiting>& waiting,
            const std::vector<std::string>& deletions) {
  Plan plan;
  for (const TableSet::Waiting& table : waiting) {
    plan.tables.push_back(table.name);
    plan.indexed.push_back(!table.index.empty());
    plan.moves.push_back({table.data, folder / (table.name + ".DBF")});
    if (!table.index.empty()) plan.moves.push_back({table.index, folder / (table.name + ".MDX")});
  }
  plan.deletions = deletions;
  return plan;
}

// The record: a line per table (its name, its temporary files), a line per deletion, and
// a last line that tells a complete record from one a kill cut short.
std::string RecordText(const Plan& plan) {
  std::string text(kRecordFirstLine);
  text += '\n';
  std::size_t move = 0;
  for (std::size_t i = 0; i < plan.tables.size(); ++i) {
    text += "table\t" + plan.tables[i] + '\t' + plan.moves[move++].temporary.filename().string();
    text += '\t' + (plan.indexed[i] ? plan.moves[move++].temporary.filename().string() : "-");
    text += '\n';
  }
  for (const std::string& name : plan.deletions) text += "delete\t" + name + '\n';
  text += kRecordLastLine;
  text += '\n';
  return text;
}

// The plan a record states; nothing when the record is incomplete or not one of ours.
std::optional<Plan> ReadRecord(const fs::path& folder, const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kRecordFirstLine) return std::nullopt;
  Plan plan;
  const auto plainName = [](const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
  };
  while (std::getline(lines, line)) {
    if (line == kRecordLastLine) return plan;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() == 4 && fields[0] == "table" && plainName(fields[1]) &&
        plainName(fields[2]) && plainName(fields[3])) {
      plan.tables.push_back(fields[1]);
      plan.moves.push_back({folder / fields[2], folder / (fields[1] + ".DBF")});
      plan.indexed.push_back(fields[3] != "-");
      if (fields[3] != "-")
        plan.moves.push_back({folder / fields[3], folder / (fields[1] + ".MDX")});
    } else if (fields.size() == 2 && fields[0] == "delete" && plainName(fields[1])) {
      plan.deletions.push_back(fields[1]);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void WriteRecord(const fs::path& folder, const Plan& plan) {
  const fs::path record = RecordPath(folder);
  files::RemoveQuietly(record);
  std::optional<files::LockedFile> file =
      files::LockedFile::TryOpen(record, files::LockedFile::Mode::CreateNew);
  if (!file) throw files::FileError(os::ErrorKind::InUse, files::Operation::Lock, record);
  const std::string text = RecordText(plan);
  file->WriteAt(0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  file->Sync();
  file->Close();
  // The temporaries' names and the record's are on the disk before any rename.
  files::SyncFolder(folder);
}

// Step 2 for one file: the old file aside, the new one in its place. A file already moved
// (its temporary gone) is left as it is, so a killed commit can be taken up again.
void PutInPlace(const Move& move) {
  const fs::path aside = AsidePath(move.target);
  if (!Exists(move.temporary)) {
    // Moved already, unless someone removed the temporary: then the old file at least
    // goes back rather than being lost with the files aside.
    if (!Exists(move.target) && Exists(aside)) Rename(aside, move.target);
    return;
  }
  if (Exists(move.target) && !Exists(aside)) Rename(move.target, aside);
  Rename(move.temporary, move.target);
}

// The undoing of PutInPlace: the new file back under its temporary name, the old one back
// in place. The record still describes the folder at every step.
void TakeBack(const Move& move) {
  const fs::path aside = AsidePath(move.target);
  if (!Exists(move.temporary) && Exists(move.target)) Rename(move.target, move.temporary);
  if (Exists(aside)) Rename(aside, move.target);
}

// The old files of a commit that has put its tables in place, offered to keeper: each
// replaced file set aside, and the files of each deleted table that nobody holds.
void KeepReplaced(const fs::path& folder, const Plan& plan, ReplacedFiles& keeper) {
  std::size_t move = 0;
  for (std::size_t i = 0; i < plan.tables.size(); ++i) {
    const std::size_t files = plan.indexed[i] ? 2 : 1;
    for (std::size_t end = move + files; move < end; ++move) {
      const fs::path aside = AsidePath(plan.moves[move].target);
      if (Exists(aside)) {
        keeper.Keep(plan.tables[i], aside, plan.moves[move].target.filename().string());
      }
    }
  }
  for (const std::string& name : plan.deletions) {
    for (const char* extension : {".DBF", ".MDX"}) {
      const std::vector<fs::path> variants = files::FindCaseVariants(folder, name + extension);
      // One file per name: with several spellings, the one Velmora would open first.
      if (!variants.empty() && !files::IsHeld(variants.front())) {
        keeper.Keep(name, variants.front(), name + extension);
      }
    }
  }
}

// Step 3: the old spellings of each table's names, the old index of a table that has
// none now, the deleted tables, the old files aside and the record. Nothing here can undo
// the commit. The record goes last, and only when every file that had to go is gone (a
// file another program holds stays, as on Windows), so that a deletion that failed is
// tried again by the next run instead of leaving a table that should not be there.
void FinishCommit(const fs::path& folder, const Plan& plan, ReplacedFiles* keeper) {
  bool complete = true;
  const auto remove = [&](const fs::path& file) {
    if (!files::RemoveQuietly(file) && Exists(file)) complete = false;
  };
  for (std::size_t i = 0; i < plan.tables.size(); ++i) {
    const std::string& name = plan.tables[i];
    for (const fs::path& variant : files::FindCaseVariants(folder, name + ".DBF")) {
      if (variant.filename() != name + ".DBF") remove(variant);
    }
    for (const fs::path& variant : files::FindCaseVariants(folder, name + ".MDX")) {
      if (variant.filename() != name + ".MDX" || !plan.indexed[i]) remove(variant);
    }
  }
  if (keeper != nullptr) KeepReplaced(folder, plan, *keeper);
  for (const std::string& name : plan.deletions) {
    RemoveTableFiles(folder, name);
    for (const char* extension : {".DBF", ".MDX"}) {
      for (const fs::path& variant : files::FindCaseVariants(folder, name + extension)) {
        if (!files::IsHeld(variant)) complete = false;
      }
    }
  }
  for (const Move& move : plan.moves) files::RemoveQuietly(AsidePath(move.target));
  if (complete) files::RemoveQuietly(RecordPath(folder));
  try {
    files::SyncFolder(folder);
  } catch (const files::FileError&) {
    // Every table is in place; only the survival of a power cut is less certain.
  }
}

// The "en uso" error of a table that another program has open, naming the program where
// it can be told.
[[noreturn]] void ThrowHeldElsewhere(const files::OpenElsewhere& held) {
  std::string name = held.path.filename().string();
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = AsciiUpper(c);
  std::string program = held.program;
  if (program == "wineserver") program = "un programa de Wine";
  throw RunError("La tabla " + Named(name, held.path) + " está en uso por otro programa"_ansi +
                 (program.empty() ? std::string() : " (" + Utf8ToAnsi(program) + ")"));
}

}  // namespace

void tables::RemoveTableFiles(const fs::path& folder, std::string_view tableName) {
  const std::string name(tableName);
  bool dataHeld = false;
  for (const fs::path& variant : files::FindCaseVariants(folder, name + ".DBF")) {
    if (!files::DeleteUnlessHeld(variant) && files::IsHeld(variant)) dataHeld = true;
  }
  // The index of a table in use is in use too: it stays with its table.
  if (dataHeld) return;
  for (const fs::path& variant : files::FindCaseVariants(folder, name + ".MDX")) {
    files::DeleteUnlessHeld(variant);
  }
}

TableSet::TableSet(fs::path folder) : folder_(std::move(folder)), previous_(currentSet) {
  currentSet = this;
}

TableSet::~TableSet() {
  currentSet = previous_;
  for (const fs::path& file : superseded_) files::RemoveQuietly(file);
  if (committed_) return;
  for (const Waiting& table : waiting_) {
    files::RemoveQuietly(table.data);
    if (!table.index.empty()) files::RemoveQuietly(table.index);
  }
}

TableSet* TableSet::For(const fs::path& folder) {
  for (TableSet* set = currentSet; set != nullptr; set = set->previous_) {
    if (set->folder_.lexically_normal() == folder.lexically_normal()) return set;
  }
  return nullptr;
}

void TableSet::Add(Waiting waiting) {
  if (std::find(order_.begin(), order_.end(), waiting.name) == order_.end()) {
    order_.push_back(waiting.name);
  }
  waiting_.push_back(std::move(waiting));
}

const TableSet::Waiting* TableSet::Find(std::string_view name) const {
  for (const Waiting& table : waiting_) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

std::optional<TableSet::Waiting> TableSet::Take(std::string_view name) {
  const auto found = std::find_if(waiting_.begin(), waiting_.end(),
                                  [&](const Waiting& table) { return table.name == name; });
  if (found == waiting_.end()) return std::nullopt;
  Waiting taken = std::move(*found);
  waiting_.erase(found);
  superseded_.push_back(taken.data);
  if (!taken.index.empty()) superseded_.push_back(taken.index);
  return taken;
}

void TableSet::Delete(std::string_view name) {
  deleted_.emplace_back(name);
}

std::vector<std::string> TableSet::Tables() const {
  std::vector<std::string> tables;
  for (const std::string& name : order_) {
    if (Find(name) != nullptr) tables.push_back(name);
  }
  return tables;
}

void TableSet::Commit(ReplacedFiles* keeper) {
  if (committed_) return;
  // A program may have opened a table while the set was being built.
  std::vector<fs::path> targets;
  for (const Waiting& table : waiting_) {
    for (const char* extension : {".DBF", ".MDX"}) {
      for (fs::path& variant : files::FindCaseVariants(folder_, table.name + extension)) {
        targets.push_back(std::move(variant));
      }
    }
  }
  if (const auto held = files::FindOpenElsewhere(targets)) ThrowHeldElsewhere(*held);

  // The tables go in place in the order they were first finished.
  const auto place = [&](const Waiting& table) {
    return std::find(order_.begin(), order_.end(), table.name) - order_.begin();
  };
  std::stable_sort(waiting_.begin(), waiting_.end(),
                   [&](const Waiting& a, const Waiting& b) { return place(a) < place(b); });
  const Plan plan = PlanOf(folder_, waiting_, deleted_);

  try {
    WriteRecord(folder_, plan);
  } catch (const files::FileError& error) {
    files::RemoveQuietly(RecordPath(folder_));
    throw RunError("No se pueden poner en su sitio las tablas: no se puede escribir " +
                   PathToAnsi(error.path()) + ": " + files::ReasonText(error));
  }
  std::size_t done = 0;
  try {
    for (; done < plan.moves.size(); ++done) PutInPlace(plan.moves[done]);
  } catch (const files::FileError& error) {
    const std::string reason = "No se puede poner en su sitio la tabla " +
                               PathToAnsi(error.path().filename()) + " (" +
                               PathToAnsi(error.path()) + "): " + files::ReasonText(error);
    try {
      for (std::size_t i = done + 1; i-- > 0;) TakeBack(plan.moves[i]);
      // The old names on the disk before the record goes: with the record gone first, a
      // power cut could leave some new tables in place and nothing to finish them.
      files::SyncFolder(folder_);
    } catch (const files::FileError&) {
      // The record stays: the next run completes the commit, so the set is whole then.
      committed_ = true;
      throw TablesHalfChanged(
          reason +
          "\r\nLas tablas han quedado a medio cambiar: la próxima conversión en "
          "esta carpeta terminará de ponerlas en su sitio."_ansi);
    }
    files::RemoveQuietly(RecordPath(folder_));
    try {
      files::SyncFolder(folder_);
    } catch (const files::FileError&) {
      // Every table is old again; a record that outlives a power cut makes them all new.
    }
    throw RunError(reason);
  }
  committed_ = true;
  FinishCommit(folder_, plan, keeper);
}

void FinishInterruptedCommit(const fs::path& folder) {
  const fs::path record = RecordPath(folder);
  if (!Exists(record)) return;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = files::ReadFileRange(record, 0, 1 << 20);
  } catch (const files::FileError& error) {
    throw RunError("No se puede leer el registro de la conversión interrumpida " +
                   PathToAnsi(record) + ": " + files::ReasonText(error));
  }
  const std::optional<Plan> plan = ReadRecord(folder, std::string(bytes.begin(), bytes.end()));
  if (!plan) {
    // Cut short before any table moved: the old tables stand, the temporaries go.
    files::RemoveQuietly(record);
    return;
  }
  try {
    for (const Move& move : plan->moves) PutInPlace(move);
  } catch (const files::FileError& error) {
    throw RunError("No se puede terminar de poner en su sitio la tabla " +
                   PathToAnsi(error.path().filename()) + " (" + PathToAnsi(error.path()) +
                   "), que una conversión interrumpida dejó a medias: " + files::ReasonText(error));
  }
  FinishCommit(folder, *plan, nullptr);
}

void RefuseUnreplaceableTables(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<fs::path> present;
  for (const std::string& name : names) {
    for (const char* extension : {".DBF", ".MDX"}) {
      for (const fs::path& variant : files::FindCaseVariants(folder, name + extension)) {
        // A link is only a name, and is replaced.
        if (files::IsSymbolicLink(variant)) continue;
        const std::optional<os::FileInfo> info = os::Env::Current().Stat(variant, false);
        if (!info) continue;
        if (info->type == os::FileInfo::Type::Folder) {
          throw RunError("No se puede crear la tabla " + Named(name, variant) +
                         ": en su lugar hay una carpeta");
        }
        const files::LockedFile locked = LockTableFile(name, variant);
        if (locked.ReadOnly() && std::string_view(extension) == ".DBF") {
          throw RunError("No se puede crear la tabla " + Named(name, variant) +
                         ": el archivo es de solo lectura");
        }
        present.push_back(variant);
      }
    }
  }
  if (const auto held = files::FindOpenElsewhere(present)) ThrowHeldElsewhere(*held);
}

}  // namespace tto
