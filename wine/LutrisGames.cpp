#include "wine/LutrisGames.h"

#include "base/Trim.h"

namespace tto {

namespace {

// Blanks, tabs, and the CR of a file written with CR LF line ends.
std::string_view TrimBlanks(std::string_view text) {
  return Trimmed(text, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

std::size_t Indentation(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? line.size() : first;
}

// A scalar value as YAML reads it on one line; nothing for null.
std::string ScalarValue(std::string_view raw) {
  raw = TrimBlanks(raw);
  if (raw.empty()) return {};
  std::string value;
  if (raw.front() == '\'') {
    // 'It''s': a doubled quote is one quote.
    for (std::size_t i = 1; i < raw.size(); ++i) {
      if (raw[i] != '\'') {
        value += raw[i];
      } else if (i + 1 < raw.size() && raw[i + 1] == '\'') {
        value += '\'';
        ++i;
      } else {
        break;
      }
    }
    return value;
  }
  if (raw.front() == '"') {
    for (std::size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    return value;
  }
  // A comment starts at a # after a blank.
  const std::size_t comment = raw.find(" #");
  if (comment != std::string_view::npos) raw = TrimBlanks(raw.substr(0, comment));
  if (raw == "~" || raw == "null" || raw == "Null" || raw == "NULL") return {};
  return std::string(raw);
}

}  // namespace

std::vector<std::string> LutrisPrefixes(std::string_view yaml) {
  std::vector<std::string> prefixes;
  bool inSection = false;       // inside game: or wine:
  std::size_t childIndent = 0;  // the section's first level; 0 until its first line
  while (!yaml.empty()) {
    const std::size_t end = yaml.find('\n');
    const std::string_view line = yaml.substr(0, end);
    yaml = end == std::string_view::npos ? std::string_view() : yaml.substr(end + 1);

    const std::string_view content = TrimBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    const std::size_t indent = Indentation(line);
    if (indent == 0) {
      inSection = content == "game:" || content == "wine:";
      childIndent = 0;
      continue;
    }
    if (!inSection) continue;
    if (childIndent == 0) childIndent = indent;
    if (indent != childIndent || !content.starts_with("prefix:")) continue;
    std::string value = ScalarValue(content.substr(7));
    if (!value.empty()) prefixes.push_back(std::move(value));
  }
  return prefixes;
}

}  // namespace tto
