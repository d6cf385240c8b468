#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"

namespace tto::cli {

// Refuses, before the run starts, a --report file that is one of the run's own files: the
// school file, its result file (ResultadoTarvos + its name, beside it), or a table, index or
// temporary of an exchange folder (any *.DBF or *.MDX there). The report would overwrite
// it. Links are followed: a link to a table is the table. Throws UsageError.
void RefuseReportOverRunFiles(const Invocation& invocation,
                              const std::vector<std::filesystem::path>& exchangeFolders);

// Writes the report where --report points (os/OutputFile.h). Standard output is flushed
// first, so a report sent there comes after the summary. Answers the failure's text
// (program text) when the report could not be written.
std::optional<std::string> WriteReport(const std::filesystem::path& file, std::string_view json);

}  // namespace tto::cli
