// make_bench_fixtures: writes the files the intake and return benchmarks run on to a folder,
// so that bench/windows-vs-linux can time transtarvos and transtarvos.exe on them:
//
//   make_bench_fixtures [--groups N] [--rows N] FOLDER
//
//   FOLDER/intake/centro.xml   a large school file of N groups (5000 by default, about 3.5 MB)
//   FOLDER/intake/ZTEMP/       an empty exchange folder for its intake
//   FOLDER/return/ZTEMP/       working tables of a large secondary school and a SOLUC of N
//                              rows (1,000,000 by default)
//   FOLDER/return/centro.xml   the school file its return writes the result beside
//
// FOLDER must be new or empty. Exit status: 0 when everything is written, 1 on an error,
// 64 for arguments it does not understand.

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/Fixtures.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 64;

constexpr const char* kUsage =
    "Usage: make_bench_fixtures [--groups N] [--rows N] FOLDER\n"
    "Writes into FOLDER (new or empty) intake/centro.xml, a school file of N groups (5000),\n"
    "with an empty exchange folder intake/ZTEMP, and return/ZTEMP, working tables and a\n"
    "SOLUC of N rows (1000000), with its school file return/centro.xml.\n";

// Reads a positive whole number that fits `value` into it; false for anything else.
template <typename Number>
bool Read(const std::string& text, Number& value) {
  Number read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc() || end != text.data() + text.size() || read <= 0) return false;
  value = read;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  int groups = 5000;
  std::int64_t rows = 1'000'000;
  std::optional<std::filesystem::path> folder;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return kExitDone;
    }
    if ((argument == "--groups" || argument == "--rows") && i + 1 < arguments.size()) {
      const std::string& text = arguments[++i];
      const bool read = argument == "--groups" ? Read(text, groups) : Read(text, rows);
      if (!read) {
        std::cerr << "make_bench_fixtures: " << argument << " needs a positive number, not '"
                  << arguments[i] << "'\n";
        return kExitUsage;
      }
      continue;
    }
    if (!argument.starts_with("-") && !folder) {
      folder = argument;
      continue;
    }
    std::cerr << "make_bench_fixtures: unexpected argument '" << argument << "'\n" << kUsage;
    return kExitUsage;
  }
  if (!folder) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  try {
    std::filesystem::create_directories(*folder);
    if (!std::filesystem::is_empty(*folder)) {
      std::cerr << "make_bench_fixtures: " << *folder << " is not empty\n";
      return kExitError;
    }
    const std::filesystem::path intake = *folder / "intake";
    std::filesystem::create_directories(intake / "ZTEMP");
    tto::bench::WriteSchoolFile(intake / "centro.xml", groups);
    const std::filesystem::path returned = *folder / "return";
    std::filesystem::create_directory(returned);
    tto::bench::WriteReturnFixture(returned, rows, 1);
  } catch (const std::exception& error) {
    std::cerr << "make_bench_fixtures: " << error.what() << "\n";
    return kExitError;
  }
  return kExitDone;
}
