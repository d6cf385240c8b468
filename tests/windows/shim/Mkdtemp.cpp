/*
 * Fills the pattern's last six characters with random lowercase letters and digits and makes that
 * folder, drawing again only when the name already exists, for at most 100 attempts.
 */
#include "tests/windows/shim/Mkdtemp.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

extern "C" char* mkdtemp(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
  static std::mt19937 random{std::random_device{}()};
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) {
      // Subtracting one leaves the string's closing null out, so each character is one of the 36
      // letters and digits.
      pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    }
    std::error_code error;
    if (std::filesystem::create_directory(
            std::filesystem::path(reinterpret_cast<const char8_t*>(pattern)), error))
      return pattern;
    // create_directory answers false without an error when the name exists, so only that case
    // tries another name.
    if (error) return nullptr;
  }
  return nullptr;
}
