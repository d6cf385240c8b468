#pragma once

// The code page of program text, Windows-1252, in one table used at compile time (the
// _ansi literals) and at run time (conversions to and from UTF-8) alike.

#include <array>
#include <cstddef>

namespace tto::windows1252 {

// The characters of bytes 0x80 to 0x9F. The five bytes the code page leaves undefined map
// to the C1 controls of the same value, so that every byte reads and writes back as itself.
inline constexpr std::array<char32_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t CodePointOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighCharacters[byte - 0x80] : byte;
}

// The byte of a character, or -1 when the code page lacks it.
constexpr int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
    if (kHighCharacters[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace tto::windows1252
