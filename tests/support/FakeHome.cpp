/*
 * Gives a test a throwaway home inside a scratch folder whose environment holds only the variables
 * the test set, through a ScopedEnv kept for the object's life. CommandPrefix passes the same
 * variables to a child shell, and MakePrefix and PutTable lay out Wine-like folders and dated
 * files.
 */
#include "tests/support/FakeHome.h"

#include <utime.h>

#include <fstream>

namespace tto::testing {

namespace {

// Wraps text in single quotes for the shell and turns each ' into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// scratch_ is declared before home_, so it exists when home_ is built from it. scope_ is emplaced
// last, once HOME is already set.
FakeHome::FakeHome() : home_(scratch_ / "home") {
  std::filesystem::create_directories(home_);
  variables_["HOME"] = home_.string();
  scope_.emplace(*this);
}

FakeHome::~FakeHome() = default;

std::string FakeHome::CommandPrefix() const {
  std::string prefix = "env";
  for (const char* name :
       {"HOME", "WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    if (!variables_.contains(name)) prefix += std::string(" -u ") + name;
  }
  for (const auto& [name, value] : variables_) prefix += " " + name + "=" + Quoted(value);
  return prefix;
}

std::optional<std::string> FakeHome::Variable(const char* name) {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

std::filesystem::path FakeHome::MakePrefix(const std::filesystem::path& folder,
                                           std::string_view ztemp) const {
  std::filesystem::create_directories(folder / "drive_c" / "windows");
  std::filesystem::create_directories(folder / "dosdevices");
  std::filesystem::create_symlink("../drive_c", folder / "dosdevices" / "c:");
  if (ztemp.empty()) return {};
  std::filesystem::create_directories(folder / "drive_c" / ztemp);
  return folder / "dosdevices" / "c:" / ztemp;
}

void FakeHome::PutTable(const std::filesystem::path& folder, std::string_view name,
                        std::time_t written) const {
  const std::filesystem::path file = folder / name;
  std::ofstream(file) << "table";
  const utimbuf times{written, written};
  ::utime(file.c_str(), &times);
}

}  // namespace tto::testing
