#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tto {

// FNV-1a over bytes, 64 bits: the same on every machine and in every build, so what one
// version of the program writes (a state folder's key, a kept file's check) the next reads.
inline constexpr std::uint64_t kStableHashStart = 0xcbf29ce484222325ULL;

inline std::uint64_t StableHash(std::string_view bytes, std::uint64_t hash = kStableHashStart) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// The hash as 16 lower-case hex digits.
inline std::string HashHex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

}  // namespace tto
