/*
 * Renders a run's summary as JSON for --report and escapes program text into JSON strings, which
 * History also uses. ReportJson writes the fields in a fixed order and turns absent values into
 * null. ExampleJson writes each example of each note group.
 */
#include "cli/Report.h"

#include <cstdio>
#include <filesystem>

#include "base/AnsiText.h"

namespace tto::cli {

std::string JsonString(std::string_view ansiText) {
  // The text is converted to UTF-8 first, so bytes of 0x80 and above pass through as parts of
  // UTF-8 characters. Only bytes below 0x20 need escaping.
  const std::string utf8 = AnsiToUtf8(ansiText);
  std::string text = "\"";
  for (const char c : utf8) {
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          text += escaped;
        } else {
          text += c;
        }
    }
  }
  return text + "\"";
}

namespace {

std::string Quoted(std::string_view ansiText) {
  return JsonString(ansiText);
}

std::string QuotedPath(const std::filesystem::path& path) {
  return Quoted(PathToAnsi(path));
}

std::string ExampleJson(const NoteExample& example) {
  std::string json = "{\"element\": " + Quoted(example.element);
  // A line or row of zero or less is left out, not written as 0.
  if (example.line > 0) json += ", \"line\": " + std::to_string(example.line);
  if (example.row > 0) json += ", \"row\": " + std::to_string(example.row);
  json += ", \"code\": " + Quoted(example.code) + ", \"name\": " + Quoted(example.name) +
          ", \"detail\": " + Quoted(example.detail) + "}";
  return json;
}

}  // namespace

std::string ReportJson(const RunSummary& summary, RunOutcome outcome, std::string_view errorText) {
  std::string json = "{\n";
  json += "  \"run\": \"" + std::string(RunKindWord(summary.Run())) + "\",\n";
  json += "  \"outcome\": \"" + std::string(OutcomeWord(outcome)) + "\",\n";
  json += "  \"error\": " + (errorText.empty() ? std::string("null") : Quoted(errorText)) + ",\n";
  json += "  \"exchange\": " +
          (summary.Exchange().empty() ? std::string("null") : QuotedPath(summary.Exchange())) +
          ",\n";
  json += "  \"tables\": {";
  const char* separator = "";
  // Tables become one object mapping name to row count, such as {"T1": 120, "T2": 8}.
  for (const auto& [name, rows] : summary.Tables()) {
    json += separator + Quoted(name) + ": " + std::to_string(rows);
    separator = ", ";
  }
  json += "},\n";
  if (const auto& result = summary.ResultFile()) {
    json += "  \"result\": {\"path\": " + QuotedPath(result->path) +
            ", \"activities\": " + std::to_string(result->activities) + "},\n";
  } else {
    json += "  \"result\": null,\n";
  }
  // Absent generations are written as null, so a reader can tell no generation from a numbered
  // one.
  const auto number = [](const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string("null");
  };
  json += "  \"kept_generation\": " + number(summary.KeptGeneration()) + ",\n";
  json += "  \"restored_generation\": " + number(summary.RestoredGeneration()) + ",\n";
  json += "  \"notes\": [";
  // Groups are separated by a comma and a new line. An empty list closes on the same line, as
  // "notes": [].
  separator = "\n    ";
  for (const NoteGroup* group : summary.Notes()) {
    json += separator;
    json += "{\"kind\": " + Quoted(NoteKindName(group->kind)) +
            ", \"title\": " + Quoted(NoteKindTitle(group->kind)) +
            ", \"count\": " + std::to_string(group->count) + ", \"examples\": [";
    const char* exampleSeparator = "";
    for (const NoteExample& example : group->examples) {
      json += exampleSeparator + ExampleJson(example);
      exampleSeparator = ", ";
    }
    json += "]}";
    separator = ",\n    ";
  }
  json += summary.Notes().empty() ? "]\n" : "\n  ]\n";
  json += "}\n";
  return json;
}

}  // namespace tto::cli
