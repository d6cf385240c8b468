#pragma once

// Program text written as it reads: "está dañada"_ansi is a UTF-8 literal in the source,
// turned into Windows-1252 bytes by the compiler. A character the code page lacks is a
// compile error, never a '?' found at run time.

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/Windows1252.h"

namespace tto {

namespace ansi_literal {

template <std::size_t N>
struct Utf8 {
  char text[N]{};
  consteval Utf8(const char (&literal)[N]) { std::copy_n(literal, N, text); }
};

consteval char ByteOf(char32_t cp) {
  const int byte = windows1252::ByteOf(cp);
  if (byte < 0) throw "a character of this program text is not in Windows-1252";
  return static_cast<char>(byte);
}

// The literal's bytes in Windows-1252, NUL-terminated (never longer than the UTF-8).
template <std::size_t N>
consteval std::array<char, N> ToAnsi(const char (&utf8)[N]) {
  std::array<char, N> out{};
  std::size_t at = 0;
  std::size_t i = 0;
  while (i + 1 < N) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t cp = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      cp = lead & 0x07;
      length = 4;
    } else if (lead >= 0xE0) {
      cp = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      cp = lead & 0x1F;
      length = 2;
    } else if (lead >= 0x80) {
      throw "program text is not valid UTF-8";
    }
    if (i + length > N - 1) throw "program text is not valid UTF-8";
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) throw "program text is not valid UTF-8";
      cp = (cp << 6) | (next & 0x3F);
    }
    out[at++] = ByteOf(cp);
    i += length;
  }
  return out;
}

template <Utf8 Text>
inline constexpr std::array<char, sizeof(Text.text)> kBytes = ToAnsi(Text.text);

}  // namespace ansi_literal

inline namespace literals {

template <ansi_literal::Utf8 Text>
consteval const char* operator""_ansi() {
  return ansi_literal::kBytes<Text>.data();
}

}  // namespace literals

}  // namespace tto
