#pragma once

#include <filesystem>

#include "core/RunState.h"

namespace tto {

// Keeps the result file a return is about to replace, so that it is not lost when the
// return was made from the wrong tables: a copy in the exchange folder's state folder
// (core/StateFolder.h), as "previous-result/<its name>", replacing the one kept before.
// A copy that cannot be made is a note in the summary; the return goes on.
void KeepPreviousResult(RunState& state, const std::filesystem::path& exchange,
                        const std::filesystem::path& resultFile) noexcept;

// Where the previous result file of the resolved exchange folder is kept; empty when there
// is no state folder.
std::filesystem::path PreviousResultFolder(const std::filesystem::path& resolvedExchange);

}  // namespace tto
