/*
 * Prints the exchange folder's kept generations and runs, and with --report also writes them as
 * JSON. RunHistoryCommand reads both lists once and passes the same lists to HistoryText for the
 * terminal and to HistoryJson for the report, so both show the same data. GenerationJson and
 * RunJson each build one object, and the small helpers turn absent values into null.
 */
#include "cli/History.h"

#include <optional>
#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"
#include "cli/Report.h"
#include "cli/ReportFile.h"
#include "core/HistoryText.h"
#include "core/StateFolder.h"
#include "os/FileError.h"

namespace tto::cli {

namespace {

std::string Optional(const std::optional<std::string>& text) {
  return text ? JsonString(*text) : std::string("null");
}

std::string PathOrNull(const std::filesystem::path& path) {
  return path.empty() ? std::string("null") : JsonString(PathToAnsi(path));
}

// A generation with a problem gives only its number and the problem, as {"number": 3, "problem":
// "..."}. A generation without one gives every field and "problem": null, with times as whole
// seconds.
std::string GenerationJson(const Generation& generation) {
  std::string json = "{\"number\": " + std::to_string(generation.number);
  if (!generation.problem.empty())
    return json + ", \"problem\": " + JsonString(generation.problem) + "}";
  json += ", \"run\": " + JsonString(generation.run) +
          ", \"time\": " + std::to_string(static_cast<long long>(generation.made)) +
          ", \"school_file\": " + PathOrNull(generation.schoolFile) +
          ", \"codigo\": " + Optional(generation.codigo) +
          ", \"nombre\": " + JsonString(generation.nombre) + ", \"restored\": " +
          (generation.restored ? std::to_string(*generation.restored) : std::string("null")) +
          ", \"tables\": {";
  // The separator is empty before the first table and ", " after it, so no trailing comma is
  // written; the file names use the same pattern.
  const char* separator = "";
  for (const KeptTable& table : generation.tables) {
    json += separator + JsonString(table.name) + ": [";
    const char* fileSeparator = "";
    for (const KeptFile& file : table.files) {
      json += fileSeparator + JsonString(file.name);
      fileSeparator = ", ";
    }
    json += "]";
    separator = ", ";
  }
  return json + "}, \"problem\": null}";
}

std::string RunJson(const RunEntry& run) {
  return "{\"time\": " + std::to_string(static_cast<long long>(run.when)) +
         ", \"run\": " + JsonString(run.run) + ", \"outcome\": " + JsonString(run.outcome) +
         ", \"school_file\": " + PathOrNull(run.schoolFile) +
         ", \"codigo\": " + Optional(run.codigo) + ", \"nombre\": " + JsonString(run.nombre) +
         ", \"done\": " + JsonString(run.done) +
         ", \"error\": " + (run.error.empty() ? std::string("null") : JsonString(run.error)) + "}";
}

// The history as JSON (UTF-8): exchange, generations (number, run, time in seconds since
// 1970, school_file, codigo, nombre, restored, tables: name -> files kept, problem) and runs
// (time, run, outcome, school_file, codigo, nombre, done, error), newest first.
std::string HistoryJson(const std::filesystem::path& exchange,
                        const std::vector<Generation>& generations,
                        const std::vector<RunEntry>& runs) {
  // Each entry starts on its own line, indented four spaces. An empty list closes on the same
  // line, as "generations": [], so the output is valid JSON either way.
  std::string json =
      "{\n  \"exchange\": " + JsonString(PathToAnsi(exchange)) + ",\n  \"generations\": [";
  const char* separator = "\n    ";
  for (const Generation& generation : generations) {
    json += separator + GenerationJson(generation);
    separator = ",\n    ";
  }
  json += generations.empty() ? "],\n" : "\n  ],\n";
  json += "  \"runs\": [";
  separator = "\n    ";
  for (const RunEntry& run : runs) {
    json += separator + RunJson(run);
    separator = ",\n    ";
  }
  json += runs.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

}  // namespace

int RunHistoryCommand(const Invocation& invocation, const ExchangeFolder& exchange,
                      std::ostream& out, std::ostream& err) {
  std::filesystem::path folder;
  std::vector<Generation> generations;
  std::vector<RunEntry> runs;
  try {
    // The lists are read from ResolvedExchange of the folder, while the text and the report name
    // the folder as Resolve answered it. A read failure prints only the error and answers 1, with
    // nothing on standard output.
    folder = exchange.Resolve();
    const std::filesystem::path resolved = ResolvedExchange(folder);
    generations = ListGenerations(resolved);
    runs = ReadRunHistory(resolved);
  } catch (const RunError& error) {
    err << ToTerminalText(error.what()) << '\n';
    return kExitRunError;
  } catch (const files::FileError& error) {
    err << ToTerminalText(files::DescribeFileError(error)) << '\n';
    return kExitRunError;
  }
  out << ToTerminalText(HistoryText(folder, generations, runs));
  if (!invocation.report) return kExitCompleted;
  // The report is written after the text is printed, so a report failure answers 1 with the
  // history already shown.
  if (const std::optional<std::string> failure =
          WriteReport(*invocation.report, HistoryJson(folder, generations, runs))) {
    err << ToTerminalText(*failure) << '\n';
    return kExitRunError;
  }
  return kExitCompleted;
}

}  // namespace tto::cli
