#pragma once

#include <string_view>

namespace tto {

// Which ends of a text lose their blanks.
enum class TrimEnds { Both, Trailing };

// The text without the characters that isBlank accepts at its ends. Every layer has its
// own idea of a blank (the XML attribute rule, the settings file's blanks and tabs, the
// fill of a dBase field); the trimming itself is this one.
template <typename IsBlank>
constexpr std::string_view Trimmed(std::string_view text, IsBlank isBlank,
                                   TrimEnds ends = TrimEnds::Both) {
  if (ends == TrimEnds::Both) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr bool IsSpace(char c) {
  return c == ' ';
}

}  // namespace tto
