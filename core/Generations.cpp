// The generations of kept tables: gathering one while a commit finishes, reading and
// checking them, and dropping the oldest.

#include "core/Generations.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "base/StableHash.h"
#include "core/IntakeRecord.h"
#include "core/RecordText.h"
#include "core/StateFolder.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto {

namespace {

namespace fs = std::filesystem;

// The record's whole first line; ReadGeneration refuses any record that starts otherwise, so
// changing it makes generations written before unreadable.
constexpr std::string_view kFirstLine = "TransTarvosOrdalis generation 1";
constexpr std::string_view kRecordName = "generation";
// The reader asks for one byte more than this, so that a file over the limit is told apart from
// one of exactly this size.
constexpr std::size_t kRecordLimit = 64 * 1024;
// Staging folders never pass FolderNumber because their names are not six digits, and each new
// keeper removes any it finds.
constexpr std::string_view kStagingPrefix = ".new-";
// RestoreIntakeRecord looks for the intake record's copy by this name inside a generation folder.
constexpr std::string_view kIntakeRecordName = "intake";

// Empty when the exchange folder has no state folder; callers report the empty path as that
// problem instead of using it as a folder.
fs::path GenerationsFolder(const fs::path& resolvedExchange) {
  const fs::path state = ExchangeStateFolder(resolvedExchange);
  return state.empty() ? fs::path() : state / "generations";
}

// Six digits with leading zeros, so 12 becomes "000012" and the names sort as the numbers do.
std::string FolderName(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", number);
  return text;
}

// The number a generation's folder stands for; nothing for another entry.
std::optional<int> FolderNumber(const fs::path& entry) {
  const std::string name = entry.filename().string();
  // Only names of exactly six digits count, so staging folders are skipped; "000012" gives 12, and
  // stoi cannot overflow on six digits.
  if (name.size() != 6 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(name);
}

// Ascending after the sort, so the last number is the newest generation whatever order the listing
// came in.
std::vector<int> Numbers(const fs::path& generations) {
  std::vector<int> numbers;
  for (const fs::path& entry : files::ListFolder(generations)) {
    if (const std::optional<int> number = FolderNumber(entry)) numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Removes a generation's folder and what it holds (files only: nothing else goes there).
void RemoveGenerationFolder(const fs::path& folder) noexcept {
  // Files first, then the folder; any failure stops the removal without throwing, which the
  // destructor and Finish both rely on.
  try {
    for (const fs::path& entry : files::ListFolder(folder)) files::RemoveQuietly(entry);
    os::Env::Current().RemoveFolder(folder);
  } catch (...) {
    // Left for the next run to try again.
  }
}

// Tables come out in the keeper's order, each followed by its kept files; a table with none gets a
// bare Table line, which a reader takes as a table that was absent. Kept files whose table is not
// in the list are not written.
std::string RecordText(const fs::path& exchange, const GenerationOrigin& origin, std::time_t made,
                       const std::vector<std::string>& tables,
                       const std::vector<std::pair<std::string, KeptFile>>& kept) {
  std::string text(kFirstLine);
  text += '\n';
  AddRecordLine(text, "Exchange", PathToUtf8(exchange));
  AddRecordLine(text, "Run", origin.run);
  AddRecordLine(text, "Made", std::to_string(static_cast<long long>(made)));
  AddRecordLine(text, "SchoolFile", PathToUtf8(origin.schoolFile));
  if (origin.codigo) AddRecordLine(text, "Codigo", *origin.codigo);
  AddRecordLine(text, "Nombre", origin.nombre);
  if (origin.restored) AddRecordLine(text, "Restored", std::to_string(*origin.restored));
  for (const std::string& table : tables) {
    AddRecordLine(text, "Table", table);
    for (const auto& [owner, file] : kept) {
      if (owner != table) continue;
      AddRecordLine(text, "File",
                    file.name + ' ' + std::to_string(file.size) + ' ' + HashHex(file.hash));
    }
  }
  return text;
}

// Parses "name size hash": "A.DBF 10 00000000000000ff" gives name A.DBF, size 10 and hash 255.
// With no space at all, first is npos, so second is npos too and the value is refused.
std::optional<KeptFile> ParseFile(std::string_view value) {
  const std::size_t first = value.find(' ');
  const std::size_t second = value.find(' ', first == std::string_view::npos ? first : first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  KeptFile file;
  file.name = std::string(value.substr(0, first));
  const std::optional<long long> size = RecordNumber(value.substr(first + 1, second - first - 1));
  const std::string_view hash = value.substr(second + 1);
  // Names that are empty, hold a path separator or start with a dot are refused, so joining the
  // name to the generation folder stays inside that folder and cannot reach its hidden entries.
  if (!size || *size < 0 || hash.size() != 16 || file.name.empty() ||
      file.name.find_first_of("/\\") != std::string::npos || file.name[0] == '.') {
    return std::nullopt;
  }
  file.size = static_cast<std::uint64_t>(*size);
  // Exactly sixteen lowercase hex digits, shifted in most significant first; an uppercase digit
  // refuses the whole value.
  for (const char c : hash) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    file.hash = file.hash << 4 | static_cast<std::uint64_t>(digit);
  }
  return file;
}

// The generation in folder, or its problem; nothing when it is another exchange folder's.
std::optional<Generation> ReadGeneration(const fs::path& resolvedExchange, const fs::path& folder,
                                         int number) {
  Generation generation;
  generation.number = number;
  generation.folder = folder;
  const fs::path record = folder / kRecordName;
  // Gives back the generation with its problem set, so it is still listed but cannot be put back.
  const auto unreadable = [&](std::string why) {
    generation.problem = "su registro " + PathToAnsi(record) + " " + std::move(why);
    return generation;
  };
  std::vector<std::uint8_t> bytes;
  try {
    bytes = files::ReadFileRange(record, 0, kRecordLimit + 1);
  } catch (const files::FileError& error) {
    return unreadable("no se puede leer: " + files::ReasonText(error));
  }
  if (bytes.size() > kRecordLimit) return unreadable("es demasiado grande");
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (TakeLine(text) != kFirstLine) return unreadable("no es un registro de tablas guardadas");
  bool hasExchange = false;
  bool hasMade = false;
  while (!text.empty()) {
    const std::optional<RecordLine> line = SplitRecordLine(TakeLine(text));
    // Lines that do not split into key and value are skipped, and unknown keys fall through the
    // chain below, so such lines do no harm.
    if (!line) continue;
    const std::optional<std::string> value = UnescapedValue(line->value);
    if (!value) return unreadable("tiene un valor mal escrito");
    if (line->key == "Exchange") {
      // A record for another exchange folder whose path shares the state key is no error: that
      // generation is left out entirely.
      if (PathFromUtf8(*value) != resolvedExchange) return std::nullopt;
      hasExchange = true;
    } else if (line->key == "Run") {
      generation.run = *value;
    } else if (line->key == "Made") {
      const std::optional<long long> made = RecordNumber(*value);
      if (!made) return unreadable("tiene una fecha mal escrita");
      generation.made = static_cast<std::time_t>(*made);
      hasMade = true;
    } else if (line->key == "SchoolFile") {
      generation.schoolFile = PathFromUtf8(*value);
    } else if (line->key == "Codigo") {
      generation.codigo = *value;
    } else if (line->key == "Nombre") {
      generation.nombre = *value;
    } else if (line->key == "Restored") {
      const std::optional<long long> restored = RecordNumber(*value);
      // A Restored value that is not a number or lies outside 1 to 999999 is dropped without
      // making the record unreadable.
      if (restored && *restored > 0 && *restored < 1000000) {
        generation.restored = static_cast<int>(*restored);
      }
    } else if (line->key == "Table") {
      generation.tables.push_back({*value, {}});
    } else if (line->key == "File") {
      const std::optional<KeptFile> file = ParseFile(*value);
      // A File line belongs to the latest Table line; one before any Table line makes the record
      // unreadable.
      if (!file || generation.tables.empty()) return unreadable("nombra mal un archivo");
      generation.tables.back().files.push_back(*file);
    }
  }
  // Exchange, Made and at least one table are required; Run, SchoolFile, Codigo, Nombre and
  // Restored may be missing and stay empty.
  if (!hasExchange || !hasMade || generation.tables.empty())
    return unreadable("está incompleto"_ansi);
  return generation;
}

// The hash a kept file is checked by (StableHash over its bytes, streamed), and its size.
std::uint64_t FileHash(const fs::path& file, std::uint64_t* size) {
  files::FileForReading from = files::OpenRegularFile(file);
  // Reads in 64 KiB pieces, feeding each piece's hash into the next starting from
  // kStableHashStart, and counts the bytes read for the size.
  std::vector<std::uint8_t> buffer(1 << 16);
  std::uint64_t hash = kStableHashStart;
  std::uint64_t total = 0;
  for (std::size_t got; (got = from.file->Read(buffer)) > 0; total += got) {
    hash = StableHash(std::string_view(reinterpret_cast<const char*>(buffer.data()), got), hash);
  }
  *size = total;
  return hash;
}

}  // namespace

GenerationKeeper::GenerationKeeper(const fs::path& resolvedExchange,
                                   std::vector<std::string> tables)
    : exchange_(resolvedExchange),
      generations_(GenerationsFolder(resolvedExchange)),
      tables_(std::move(tables)) {
  // With no state folder the keeper starts failed: Keep and Finish then do nothing and Problem
  // says why.
  if (generations_.empty()) {
    problem_ = NoStateFolderText();
    return;
  }
  try {
    files::MakeFolders(generations_);
    // What a killed run left half gathered is of no use to anyone.
    for (const fs::path& entry : files::ListFolder(generations_)) {
      if (entry.filename().string().starts_with(kStagingPrefix)) RemoveGenerationFolder(entry);
    }
    // A new temporary tag names this keeper's own staging folder beside the numbered ones.
    staging_ = generations_ / (std::string(kStagingPrefix) + files::NewTemporaryTag());
    os::Env::Current().MakeFolder(staging_);
    const fs::path record = IntakeRecordFile(exchange_);
    // Copied now, before any table file is kept, so the generation holds the record that stood
    // beside the tables being replaced, provided the run writes its own record only after making
    // the keeper; no record there means none is copied.
    if (files::IsRegularFile(record)) files::CopyToNewFile(record, staging_ / kIntakeRecordName);
  } catch (const files::FileError& error) {
    // With staging_ cleared the destructor removes nothing; a staging folder already made stays
    // until the next keeper sweeps staging folders away.
    staging_.clear();
    Fail("no se puede crear la carpeta " + PathToAnsi(error.path()) + ": " +
         files::ReasonText(error));
  } catch (...) {
    staging_.clear();
    Fail("no hay memoria suficiente");
  }
}

GenerationKeeper::~GenerationKeeper() {
  if (!finished_ && !staging_.empty()) RemoveGenerationFolder(staging_);
}

void GenerationKeeper::Fail(std::string why) noexcept {
  // Only the first problem is kept; later failures do not overwrite it.
  if (problem_.empty()) problem_ = std::move(why);
}

void GenerationKeeper::Keep(std::string_view table, const fs::path& file,
                            std::string_view fileName) noexcept {
  // Once a problem is set, later files are left where they are and not recorded.
  if (!problem_.empty()) return;
  try {
    const fs::path target = staging_ / fileName;
    try {
      files::RenameFile(file, target);
    } catch (const files::FileError&) {
      // Another disk: a copy, and the file itself is removed with the rest.
      files::RemoveQuietly(target);
      files::CopyToNewFile(file, target);
    }
    KeptFile kept{std::string(fileName), 0, 0};
    // Size and hash are taken from the kept copy, so they describe exactly what an undo will find
    // there.
    kept.hash = FileHash(target, &kept.size);
    kept_.emplace_back(std::string(table), std::move(kept));
  } catch (const files::FileError& error) {
    Fail("no se puede guardar " + PathToAnsi(error.path()) + ": " + files::ReasonText(error));
  } catch (...) {
    Fail("no hay memoria suficiente");
  }
}

std::optional<int> GenerationKeeper::Finish(const GenerationOrigin& origin) noexcept {
  if (!problem_.empty()) return std::nullopt;
  try {
    std::vector<int> numbers = Numbers(generations_);
    // One past the highest existing number: with 000003 and 000007 present the new one is 8; the
    // first ever is 1.
    const int number = numbers.empty() ? 1 : numbers.back() + 1;
    const std::string text =
        RecordText(exchange_, origin, os::Env::Current().Now(), tables_, kept_);
    // The record is written after every file is in and synced with the folder before the rename,
    // so a numbered folder appears only with its record already there.
    WriteFileAtomically(staging_ / kRecordName, text, "No se puede escribir %s");
    files::SyncFolder(staging_);
    files::RenameFile(staging_, generations_ / FolderName(number));
    // Set right after the rename, since the staging path no longer exists and the destructor must
    // not remove anything even if a later step throws.
    finished_ = true;
    files::SyncFolder(generations_);
    numbers.push_back(number);
    // Keeps the newest kKeptGenerations: with twelve numbers, i runs over 0 and 1 and the two
    // oldest folders are removed.
    for (std::size_t i = 0; i + kKeptGenerations < numbers.size(); ++i) {
      RemoveGenerationFolder(generations_ / FolderName(numbers[i]));
    }
    return number;
  } catch (const files::FileError& error) {
    Fail("no se puede guardar " + PathToAnsi(error.path()) + ": " + files::ReasonText(error));
  } catch (const std::exception& error) {
    Fail(error.what());
  } catch (...) {
    Fail("no hay memoria suficiente");
  }
  return std::nullopt;
}

void EndGeneration(RunSummary& summary, GenerationKeeper& keeper, const GenerationOrigin& origin) {
  if (const std::optional<int> number = keeper.Finish(origin)) {
    summary.TablesKept(*number);
    return;
  }
  // On failure the note's example carries the keeper's problem text.
  summary.Note(NoteKind::TablesNotKept,
               [&] { return NoteExample{{}, 0, 0, {}, {}, keeper.Problem()}; });
}

std::vector<Generation> ListGenerations(const fs::path& resolvedExchange) {
  std::vector<Generation> list;
  const fs::path generations = GenerationsFolder(resolvedExchange);
  // No state folder or no generations folder yet both give an empty list, not an error.
  if (generations.empty() || !files::FolderExists(generations)) return list;
  std::vector<int> numbers = Numbers(generations);
  // Walking the ascending numbers backwards gives newest first, which SoundGeneration relies on
  // when no number is given.
  for (auto number = numbers.rbegin(); number != numbers.rend(); ++number) {
    std::optional<Generation> generation =
        ReadGeneration(resolvedExchange, generations / FolderName(*number), *number);
    if (generation) list.push_back(std::move(*generation));
  }
  return list;
}

std::string RestoreIntakeRecord(const Generation& generation,
                                const fs::path& resolvedExchange) noexcept {
  try {
    const fs::path record = IntakeRecordFile(resolvedExchange);
    if (record.empty()) return NoStateFolderText();
    const fs::path kept = generation.folder / kIntakeRecordName;
    // When the generation kept no intake record, the folder's current record is removed, so none
    // from another intake stands beside the restored tables.
    if (!files::Exists(kept)) {
      files::RemoveQuietly(record);
      return {};
    }
    const std::vector<std::uint8_t> bytes = files::ReadFileRange(kept, 0, kRecordLimit);
    WriteFileAtomically(record, std::span<const std::uint8_t>(bytes), "No se puede escribir %s");
    return {};
  } catch (const files::FileError& error) {
    // Every failure comes back as text; an empty answer means the record was put back or removed.
    return PathToAnsi(error.path()) + ": " + files::ReasonText(error);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "no hay memoria suficiente";
  }
}

std::string DamagedCopyText(const Generation& generation, const KeptFile& file) {
  return "La copia " + std::to_string(generation.number) +
         " de las tablas no se puede reponer: " + PathToAnsi(KeptFilePath(generation, file)) +
         " está dañado (no es como se guardó)."_ansi;
}

Generation SoundGeneration(const fs::path& resolvedExchange, std::optional<int> number) {
  const std::string where = PathToAnsi(resolvedExchange);
  // Checked first, so a missing state folder is reported as such and not as an absence of
  // generations.
  if (GenerationsFolder(resolvedExchange).empty()) {
    throw RunError("No se puede deshacer: " + std::string(NoStateFolderText()));
  }
  std::vector<Generation> list = ListGenerations(resolvedExchange);
  if (list.empty()) {
    throw RunError("No hay tablas guardadas de " + where +
                   ": ninguna exportación las ha sustituido todavía"_ansi);
  }
  // Without a number the newest is taken, as ListGenerations answers newest first.
  auto found = number ? std::find_if(list.begin(), list.end(),
                                     [&](const Generation& g) { return g.number == *number; })
                      : list.begin();
  if (found == list.end()) {
    throw RunError("No hay ninguna copia " + std::to_string(*number) + " de las tablas de " +
                   where + " (véalas con «transtarvos history»)"_ansi);
  }
  Generation generation = std::move(*found);
  const std::string which =
      "La copia " + std::to_string(generation.number) + " de las tablas no se puede reponer: ";
  // A generation whose record could not be read stops here, before any of its files is looked at.
  if (!generation.problem.empty()) throw RunError(which + generation.problem);
  // Every file there, of its size; its content is checked as the undo copies it.
  for (const KeptTable& table : generation.tables) {
    for (const KeptFile& file : table.files) {
      const fs::path path = KeptFilePath(generation, file);
      std::uint64_t size = 0;
      try {
        // Opening gives the size without reading the content; a file that cannot be opened stops
        // the check while nothing has changed yet.
        size = files::OpenRegularFile(path).size;
      } catch (const files::FileError& error) {
        throw RunError(which + PathToAnsi(path) + ": " + files::ReasonText(error) +
                       ". No se ha modificado ninguna tabla."_ansi);
      }
      if (size != file.size) {
        throw RunError(DamagedCopyText(generation, file) +
                       " No se ha modificado ninguna tabla."_ansi);
      }
    }
  }
  return generation;
}

}  // namespace tto
