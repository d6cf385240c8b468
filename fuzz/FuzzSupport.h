#pragma once

// What the fuzz targets share: a scratch folder for the files a run reads and writes, the
// input cut into several files, a shell that answers the file dialog, and the checks that
// turn a broken property into a crash libFuzzer keeps.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Shell.h"
#include "dbase/Table.h"

namespace tto::fuzzing {

// Ends the process with the property that broke; libFuzzer saves the input.
[[noreturn]] void Fail(std::string_view what);
inline void Require(bool holds, std::string_view what) {
  if (!holds) Fail(what);
}

// One folder for the whole process (in memory under /dev/shm where there is one, since
// runs sync every table they write), emptied before each input.
class Scratch {
 public:
  explicit Scratch(std::string_view name);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void Clear() const;
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);

// Inputs that stand for several files hold them one after another, each file after the
// marker line that names its place (the first one needs no marker). A file the input
// does not reach is absent (nullopt).
inline constexpr std::string_view kFileMarker = "\n--TTO-FILE--\n";
std::vector<std::optional<std::string_view>> SplitFiles(std::string_view input, std::size_t count);

// The bytes of a fuzz input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A shell that answers the file dialog with one path and shows messages nowhere. A run
// reports its errors through ShowMessage from inside its one catch: an error there that
// is not a RunError (an out-of-range index, a logic error) is a fault of ours, not of the
// input, and fails the target.
class FuzzShell : public Shell {
 public:
  explicit FuzzShell(std::filesystem::path answer) : answer_(std::move(answer)) {}
  std::optional<std::filesystem::path> PickSchoolFile() override { return answer_; }
  void ShowMessage(std::string_view ansiText, MessageKind kind) override;
  void SetWaitCursor(bool) override {}
  void CloseMainWindow() override {}
  std::vector<std::string> messages;

 private:
  std::filesystem::path answer_;
};

// Every field of every row of an open table, as text, in natural order; numeric fields
// are also read as numbers and must agree with their text. A field that does not read
// (a numeric field holding no number) reads as "<no se lee>".
std::vector<std::vector<std::string>> ReadEveryField(Table& table);

// Fails when any of the named tables in folder is still held (a run must release them).
void RequireTablesFree(const std::filesystem::path& folder,
                       const std::vector<std::string_view>& tables);

}  // namespace tto::fuzzing
