/*
 * Escapes and unescapes the values of the state folder's records, so that EscapedValue and
 * UnescapedValue give back every byte string unchanged. AddRecordLine builds "key=value" lines
 * from them, and SplitRecordLine, TakeLine and RecordNumber take such text apart again. The views
 * these return point into the caller's text, so they last only as long as that text.
 */
#include "core/RecordText.h"

#include <charconv>

namespace tto {

std::string EscapedValue(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      default:
        text += c;
    }
  }
  return text;
}

std::optional<std::string> UnescapedValue(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      value += text[i];
      continue;
    }
    // A backslash as the last byte escapes nothing, so the text is not one EscapedValue makes.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        value += '\\';
        break;
      case 't':
        value += '\t';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      // Only the four escapes that EscapedValue writes are accepted, and any other gives nothing.
      default:
        return std::nullopt;
    }
  }
  return value;
}

void AddRecordLine(std::string& text, std::string_view key, std::string_view value) {
  text += key;
  text += '=';
  text += EscapedValue(value);
  text += '\n';
}

std::optional<RecordLine> SplitRecordLine(std::string_view line) {
  // The first '=' splits the line, so a key never holds '=' but a value may: "A=b=c" gives key "A"
  // and value "b=c".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return RecordLine{line.substr(0, equals), line.substr(equals + 1)};
}

std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  // With no line feed the whole rest is the line, and text becomes empty, which ends loops on
  // !text.empty().
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

std::optional<long long> RecordNumber(std::string_view text) {
  long long number = 0;
  const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Trailing bytes ("12x"), overflow and the empty text give nothing; from_chars takes a leading
  // '-' but no '+' or space.
  if (ec != std::errc() || at != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace tto
