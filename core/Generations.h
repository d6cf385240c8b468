#pragma once

// The tables an intake or an undo replaced, kept so that the change can be undone. Each
// run that replaces Velmora's tables keeps what was there before as one generation, in
// the exchange folder's state folder (core/StateFolder.h), never in the exchange folder:
//   <state>/<key>/generations/000012/generation     the record (below)
//   <state>/<key>/generations/000012/PROFT.DBF ...  the old files, as they were
// The record names every table of the set, with the files it had then: a table without
// files was not there, and putting the generation back removes it. Each file's size and
// hash tell a damaged copy from a sound one. The last kKeptGenerations stay.
//   TransTarvosOrdalis generation 1
//   Exchange=/home/ana/.wine/drive_c/ZTEMP
//   Run=intake                (or undo)
//   Made=1760000000
//   SchoolFile=/home/ana/Ordalis/centro.xml   Codigo=...   Nombre=...   (of the run)
//   Restored=11               (an undo: the generation it put back)
//   Table=PROFT
//   File=PROFT.DBF 2314 9a0c55e1d3f0b7a2      (name, size, FNV-1a hash in hex)
// Beside them, "intake" is the record of the intake those tables came from
// (core/IntakeRecord.h), when there was one: putting the tables back puts it back too, so
// the return checks the school file against the school the tables are really of.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunSummary.h"
#include "dbase/TableSet.h"

namespace tto {

inline constexpr std::size_t kKeptGenerations = 10;

struct KeptFile {
  std::string name;  // "PROFT.DBF"
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
};

struct KeptTable {
  std::string name;             // "PROFT"
  std::vector<KeptFile> files;  // none: the table was not there
};

// What a generation's record says. Texts are program text; paths as the run had them.
struct Generation {
  int number = 0;
  std::filesystem::path folder;  // where its files are
  std::string run;               // "intake" or "undo"
  std::time_t made = 0;
  std::filesystem::path schoolFile;
  std::optional<std::string> codigo;
  std::string nombre;
  std::optional<int> restored;
  std::vector<KeptTable> tables;
  // Why it cannot be put back (its record cannot be read); empty when it can be tried.
  std::string problem;
};

// What a run says about itself in the generation it keeps.
struct GenerationOrigin {
  std::string run;  // "intake" or "undo"
  std::filesystem::path schoolFile;
  std::optional<std::string> codigo;
  std::string nombre;
  std::optional<int> restored;
};

// Gathers the old files of one commit (TableSet::Commit's keeper) into a new generation:
// each is moved into a folder of its own beside the generations (copied where the state
// folder is on another disk). Finish gives it its number and its record; a keeper that goes
// away unfinished removes what it gathered. Nothing here throws: a file that cannot be kept
// makes the whole generation fail, and Problem says why.
class GenerationKeeper : public ReplacedFiles {
 public:
  // tables: every table of the set, in order.
  GenerationKeeper(const std::filesystem::path& resolvedExchange, std::vector<std::string> tables);
  ~GenerationKeeper() override;
  GenerationKeeper(const GenerationKeeper&) = delete;
  GenerationKeeper& operator=(const GenerationKeeper&) = delete;

  void Keep(std::string_view table, const std::filesystem::path& file,
            std::string_view fileName) noexcept override;

  // Makes the generation, drops the oldest beyond kKeptGenerations, and answers its
  // number; nothing when it could not be kept (Problem says why).
  std::optional<int> Finish(const GenerationOrigin& origin) noexcept;
  // Why the generation could not be kept (program text); empty while it can.
  const std::string& Problem() const { return problem_; }

 private:
  void Fail(std::string why) noexcept;

  std::filesystem::path exchange_;
  std::filesystem::path generations_;
  std::filesystem::path staging_;
  std::vector<std::string> tables_;
  std::vector<std::pair<std::string, KeptFile>> kept_;  // table, file
  std::string problem_;
  bool finished_ = false;
};

// Finishes keeper for a run whose commit has put its tables in place: the summary says
// which generation holds the tables replaced, or notes that none could be kept.
void EndGeneration(RunSummary& summary, GenerationKeeper& keeper, const GenerationOrigin& origin);

// The generations kept for the resolved exchange folder, newest first. One whose record
// cannot be read is listed with its problem.
std::vector<Generation> ListGenerations(const std::filesystem::path& resolvedExchange);

// Generation number (the newest when none is given), checked before anything changes: its
// record read, every file there, of its size. Throws a RunError saying which generation and
// what is wrong when there is none or it cannot be put back. Each file's content is held
// to its hash as the undo copies it (DamagedCopyText), so that it is read once.
Generation SoundGeneration(const std::filesystem::path& resolvedExchange,
                           std::optional<int> number);

// "La copia N de las tablas no se puede reponer: FILE está dañado (no es como se guardó)."
std::string DamagedCopyText(const Generation& generation, const KeptFile& file);

// Puts back the record of the intake that the generation's tables came from, or removes
// the folder's record when they came from none. Answers why it could not (program text).
std::string RestoreIntakeRecord(const Generation& generation,
                                const std::filesystem::path& resolvedExchange) noexcept;

// The kept file's path.
inline std::filesystem::path KeptFilePath(const Generation& generation, const KeptFile& file) {
  return generation.folder / file.name;
}

}  // namespace tto
