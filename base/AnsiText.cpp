/*
 * Converts between Windows-1252 program text, UTF-8 and file paths, and changes case over
 * Windows-1252 bytes through two tables built at compile time. Decoding goes byte by byte through
 * windows1252::CodePointOf. Encoding goes through ByteOf, which turns a character the code page
 * lacks into '?'. The lower-case table is built by inverting the fold table, so the two always
 * agree.
 */
#include "base/AnsiText.h"

#include "base/Trim.h"
#include "base/Windows1252.h"

#include <array>
#include <cstdint>

namespace tto {
namespace {

using windows1252::CodePointOf;

// The byte for a code point, or '?' when Windows-1252 lacks it.
char ByteFor(char32_t cp) {
  const int byte = windows1252::ByteOf(cp);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

// Case folding table over all 256 bytes: lower-case letters map to their upper-case form.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 32);
  // Like 'a' (0x61) becoming 'A' (0x41), each byte of this range maps to the byte 32 below it.
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[c] = static_cast<unsigned char>(c - 32);  // 0xF7 is the division sign
  }
  table[0x9A] = 0x8A;  // š Š
  table[0x9C] = 0x8C;  // œ Œ
  table[0x9E] = 0x8E;  // ž Ž
  table[0xFF] = 0x9F;  // ÿ Ÿ
  return table;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

constexpr std::array<unsigned char, 256> MakeLowerTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 256; ++i) {
    // Each byte that folds to another gives that other byte its lower form, so 'A' (0x41) maps
    // back to 'a' (0x61); bytes that fold to themselves keep the identity.
    if (kFold[i] != i) table[kFold[i]] = static_cast<unsigned char>(i);
  }
  return table;
}
constexpr std::array<unsigned char, 256> kLower = MakeLowerTable();

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Writes one code point as 1 to 4 UTF-8 bytes; for example, U+00E9 is below 0x800 and gives 0xC3
  // 0xA9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  // The output never exceeds the input, since every character or broken sequence yields a single
  // byte.
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF, and continuation bytes met first, leave length at 0
    // and count as a broken sequence of one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    }
    std::size_t consumed = 1;
    bool valid = length != 0;
    while (valid && consumed < length) {
      // A sequence cut short by the end of the input is broken, and only the bytes present are
      // consumed.
      if (i + consumed >= n) {
        valid = false;
        break;
      }
      const auto next = static_cast<unsigned char>(utf8[i + consumed]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
      ++consumed;
    }
    // Overlong forms, values past U+10FFFF and surrogate halves are rejected; for example, 0xE0
    // 0x80 0x80 decodes to 0, below the minimum 0x800.
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    out += valid ? ByteFor(cp) : '?';
    i += consumed;  // a broken sequence yields one '?' for the bytes it spans
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  for (char c : ansi) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

namespace {

std::string_view CharsOf(const std::u8string& utf8) {
  return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
}

}  // namespace

std::string PathToUtf8(const std::filesystem::path& path) {
  // Gives the path's UTF-8 form as a plain std::string, byte for byte.
  return std::string(CharsOf(path.u8string()));
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // The bytes are taken as UTF-8 as they stand, without any check.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToAnsi(const std::filesystem::path& path) {
  // Through UTF-8 rather than path.string(), which on Windows is in the ANSI code page of
  // the moment, not necessarily ours.
  const std::u8string utf8 = std::filesystem::path(path).make_preferred().u8string();
  // make_preferred turns separators into the platform's own before the text is narrowed to
  // Windows-1252.
  return Utf8ToAnsi(CharsOf(utf8));
}

std::string TrimAttributeText(std::string_view ansi) {
  // Bytes up to 0x20, the space and every control character, count as blank.
  return std::string(Trimmed(ansi, [](char c) { return static_cast<unsigned char>(c) <= 0x20; }));
}

std::string AnsiFoldCase(std::string_view ansi) {
  std::string out(ansi);
  for (char& c : out) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
  return out;
}

bool AnsiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Strings of different lengths never match, because each byte folds to exactly one byte.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kFold[static_cast<unsigned char>(a[i])] != kFold[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

std::string AnsiLowerCase(std::string_view ansi) {
  std::string out(ansi);
  // Uses the inverted table, so a byte without a case pair comes out unchanged.
  for (char& c : out) c = static_cast<char>(kLower[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace tto
