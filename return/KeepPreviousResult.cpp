/*
 * Copies the result file about to be replaced into the previous-result folder under the exchange
 * folder's state folder, clearing that folder first so the new copy replaces the one kept before.
 * Every failure ends in a summary note or in silence, never in an exception, so the return always
 * goes on.
 */
#include "return/KeepPreviousResult.h"

#include <string>

#include "base/AnsiText.h"
#include "core/StateFolder.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto {

std::filesystem::path PreviousResultFolder(const std::filesystem::path& resolvedExchange) {
  const std::filesystem::path state = ExchangeStateFolder(resolvedExchange);
  return state.empty() ? state : state / "previous-result";
}

void KeepPreviousResult(RunState& state, const std::filesystem::path& exchange,
                        const std::filesystem::path& resultFile) noexcept {
  std::string problem;
  try {
    // With no result file yet, or something that is not a regular file, there is nothing to keep
    // and nothing is noted.
    if (!files::IsRegularFile(resultFile)) return;
    const std::filesystem::path folder = PreviousResultFolder(ResolvedExchange(exchange));
    if (folder.empty()) {
      problem = NoStateFolderText();
    } else {
      try {
        files::MakeFolders(folder);
        // Clears what an earlier return kept, which may bear another name than this result file
        // and would otherwise stay beside the new copy.
        for (const std::filesystem::path& old : files::ListFolder(folder))
          files::RemoveQuietly(old);
        const std::filesystem::path copy = folder / resultFile.filename();
        try {
          files::CopyToNewFile(resultFile, copy);
        } catch (...) {
          // A half-written copy is removed so it is not left looking like a kept result; the error
          // then reaches the FileError handler below.
          files::RemoveQuietly(copy);
          throw;
        }
      } catch (const files::FileError& error) {
        problem = "no se puede guardar " + PathToAnsi(resultFile) + " en " + PathToAnsi(folder) +
                  ": " + files::ReasonText(error);
      }
    }
    if (!problem.empty()) {
      state.summary.Note(NoteKind::ResultNotKept,
                         [&] { return NoteExample{{}, 0, 0, {}, {}, std::move(problem)}; });
    }
  } catch (...) {
    // Out of memory for a note: the return goes on all the same.
  }
}

}  // namespace tto
