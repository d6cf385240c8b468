#pragma once

#include <filesystem>
#include <string>

#include "core/RunOutcome.h"
#include "core/RunSummary.h"

namespace tto {

// What `check` finds in a school file: how an intake of it would end, the error it would end
// with (program text), and every note the intake would make together with every missing
// attribute, unconvertible number or time and unknown day letter, each with its element
// and line.
struct SchoolCheck {
  RunOutcome verdict = RunOutcome::Completed;
  std::string error;
  RunSummary summary;
};

// Runs the intake's builders against a scratch exchange folder of its own (removed again),
// so no table of the real exchange folder is touched, then reads the whole file once more
// for the problems that would stop an intake, without stopping at the first.
SchoolCheck CheckSchoolFile(const std::filesystem::path& schoolFile);

}  // namespace tto
