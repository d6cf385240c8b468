#pragma once

// What the benchmarks share: a scratch folder and a shell that answers without a user.
// Each benchmark is its own executable, so this stays header-only.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/Shell.h"

namespace tto::bench {

// A new folder under the system's temporary folder, removed with everything in it when
// the object goes away.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tto-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The process's peak resident memory (VmHWM) since the last ResetPeakMemory, in bytes: what
// one run costs at its worst, whatever the benchmark did before it. Linux only.
inline double PeakMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) * 1024.0;
  }
  return 0;
}

// Lowers the peak to what the process holds now (the kernel's clear_refs, value 5).
inline void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A shell that always picks the same school file and remembers the last message.
class QuietShell : public Shell {
 public:
  explicit QuietShell(std::filesystem::path schoolFile) : schoolFile_(std::move(schoolFile)) {}
  std::optional<std::filesystem::path> PickSchoolFile() override { return schoolFile_; }
  void ShowMessage(std::string_view text, tto::MessageKind) override { last = text; }
  void SetWaitCursor(bool) override {}
  void CloseMainWindow() override {}
  std::string last;

 private:
  std::filesystem::path schoolFile_;
};

}  // namespace tto::bench
