#pragma once

// Program text written as it reads: "está dañada"_ansi is a UTF-8 literal in the source,
// turned into Windows-1252 bytes by the compiler. A character the code page lacks is a
// compile error, never a '?' found at run time.

#include <algorithm>
#include <array>
#include <cstddef>

namespace tto {

namespace ansi_literal {

// The characters Windows-1252 places at 0x80 to 0x9F (0 where it leaves a byte undefined).
inline constexpr char32_t kHighCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

template <std::size_t N>
struct Utf8 {
  char text[N]{};
  consteval Utf8(const char (&literal)[N]) { std::copy_n(literal, N, text); }
};

consteval char ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < 32; ++i) {
    if (cp != 0 && kHighCharacters[i] == cp) return static_cast<char>(0x80 + i);
  }
  throw "a character of this program text is not in Windows-1252";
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
