#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tto {

// The text of the program's own records in its state folder (the last intake, the kept
// tables, the history of runs): lines of "Key=value" or of fields between tabs. A value
// keeps every byte: a backslash, a tab, a carriage return and a line feed in it are
// written \\, \t, \r and \n.
std::string EscapedValue(std::string_view value);
// The value an escaped text stands for; nothing when the text is not one EscapedValue makes.
std::optional<std::string> UnescapedValue(std::string_view text);

// Adds "key=value" and a line feed, the value escaped.
void AddRecordLine(std::string& text, std::string_view key, std::string_view value);

// Splits "key=value" (value still escaped); nothing for a line without '='.
struct RecordLine {
  std::string_view key;
  std::string_view value;
};
std::optional<RecordLine> SplitRecordLine(std::string_view line);

// Takes the first line off text (without its line feed).
std::string_view TakeLine(std::string_view& text);

// Seconds since 1970 written by std::to_string; nothing when text is not such a number.
std::optional<long long> RecordNumber(std::string_view text);

}  // namespace tto
