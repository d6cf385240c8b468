#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/RunOutcome.h"
#include "core/RunState.h"
#include "core/Shell.h"

namespace tto {

// The steps that begin and end both runs.

// Shows OpenDialogXML; a picked file becomes FicheroXML as a full path, so it stays the
// same file whatever the working folder of a later run. A cancelled dialog leaves no file,
// whatever an earlier run had picked, so the run ends as one that found no file.
void AskForSchoolFile(RunState& state, Shell& shell);

bool SchoolFileExists(const std::filesystem::path& path);

// Which school file is missing and where it was looked for, as a line to follow the
// message of a run that found no file (program text); empty when no file was picked (a
// cancelled dialog says enough) or the file is there.
std::string MissingSchoolFileLine(const std::filesystem::path& path);

// A run that found no file: the message (with the lines of detail below it, when there are
// any) and, hosted, the flag -1 and the window closed.
RunOutcome EndWithoutFile(RunState& state, Shell& shell, const char* message,
                          std::string_view detail = {});

// A completed run: the flag 1, "Proceso finalizado" with a summary at a glance of what the
// run did and, hosted, the window closed once the message has been dismissed.
RunOutcome EndCompleted(RunState& state, Shell& shell);

}  // namespace tto
