#include "intake/UndoRun.h"

#include <filesystem>
#include <string>
#include <vector>

#include "base/RunError.h"

#include "core/Generations.h"
#include "core/Messages.h"
#include "core/RunGuard.h"
#include "core/RunHistory.h"
#include "core/RunSteps.h"
#include "core/StateFolder.h"
#include "dbase/Table.h"
#include "dbase/TableRestore.h"
#include "dbase/TableSet.h"
#include "os/FileIo.h"

namespace tto {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TableNames(const Generation& generation) {
  std::vector<std::string> names;
  for (const KeptTable& table : generation.tables) names.push_back(table.name);
  return names;
}

// The rows a kept table file holds, as its header states them.
std::int64_t RowsOf(const fs::path& data) {
  try {
    const std::vector<std::uint8_t> header = files::ReadFileRange(data, 0, 8);
    if (header.size() < 8) return 0;
    return static_cast<std::int64_t>(header[4]) | static_cast<std::int64_t>(header[5]) << 8 |
           static_cast<std::int64_t>(header[6]) << 16 | static_cast<std::int64_t>(header[7]) << 24;
  } catch (const files::FileError&) {
    return 0;
  }
}

// Each table of the generation waits in the set, or is to be deleted where it was not there.
void WaitGeneration(const fs::path& folder, const Generation& generation, TableSet& set,
                    RunSummary& summary) {
  for (const KeptTable& table : generation.tables) {
    const KeptFile* data = nullptr;
    const KeptFile* index = nullptr;
    for (const KeptFile& file : table.files) {
      (file.name == table.name + ".MDX" ? index : data) = &file;
    }
    if (data == nullptr) {
      set.Delete(table.name);
      continue;
    }
    const fs::path dataPath = KeptFilePath(generation, *data);
    const RestoredHashes copied =
        WaitRestoredTable(folder, table.name, dataPath,
                          index != nullptr ? KeptFilePath(generation, *index) : fs::path());
    // A copy changed since it was kept never goes in place: the set is abandoned whole.
    if (copied.data != data->hash) throw RunError(DamagedCopyText(generation, *data));
    if (index != nullptr && copied.index != index->hash) {
      throw RunError(DamagedCopyText(generation, *index));
    }
    summary.TableWritten(table.name, RowsOf(dataPath));
  }
}

}  // namespace

RunOutcome RunUndo(RunState& state, Shell& shell, std::optional<int> number) {
  state.summary.Begin(RunKind::Undo);
  std::string error;
  const bool completed = RunReportingErrors(
      shell,
      [&] {
        const fs::path folder = state.exchange.Resolve();
        const files::FolderLock runLock = LockForRun(folder);
        // A run killed while putting its tables in place is completed first: the tables
        // kept now are a whole set.
        RemoveLeftoverTemporaries(folder);
        state.summary.SetExchange(folder);
        const fs::path resolved = ResolvedExchange(folder);
        const Generation generation = SoundGeneration(resolved, number);
        state.summary.SetSchool({generation.schoolFile, generation.codigo, generation.nombre});

        WaitCursor waiting(shell);
        GenerationKeeper keeper(resolved, TableNames(generation));
        try {
          RefuseUnreplaceableTables(folder, TableNames(generation));
          TableSet tables(folder);
          WaitGeneration(folder, generation, tables, state.summary);
          tables.Commit(&keeper);
        } catch (const TablesHalfChanged&) {
          throw;
        } catch (const RunError& failure) {
          throw RunError(failure.what() + std::string(messages::kNingunaTablaCambiada));
        }
        state.summary.GenerationRestored(generation.number);
        // The kept tables are of the school of the last intake, not of this generation's.
        EndGeneration(state.summary, keeper,
                      {"undo", generation.schoolFile, generation.codigo, generation.nombre,
                       generation.number});
        if (std::string problem = RestoreIntakeRecord(generation, resolved); !problem.empty()) {
          state.summary.Note(NoteKind::IntakeNotRecorded,
                             [&] { return NoteExample{{}, 0, 0, {}, {}, std::move(problem)}; });
        }
      },
      &error);
  RecordRun(state, completed ? RunOutcome::Completed : RunOutcome::Error, error);
  return completed ? EndCompleted(state, shell) : RunOutcome::Error;
}

}  // namespace tto
