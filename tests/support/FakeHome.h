#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "os/EnvWrapper.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {

// A home folder of its own, in force for the object's life: the program's environment
// variables are HOME (that folder) and whatever the test sets, and none of the machine's
// (no WINEPREFIX, no XDG_*). Every other call goes to the system. Wine prefixes are made
// in it as Wine makes them.
class FakeHome : public os::EnvWrapper {
 public:
  FakeHome();
  ~FakeHome() override;
  FakeHome(const FakeHome&) = delete;
  FakeHome& operator=(const FakeHome&) = delete;

  const std::filesystem::path& path() const { return home_; }
  std::filesystem::path operator/(std::string_view name) const { return home_ / name; }

  void Set(const std::string& name, std::string value) { variables_[name] = std::move(value); }
  void Unset(const std::string& name) { variables_.erase(name); }
  // The variables as a shell command's prefix: env -u ... NAME=VALUE ... (for a child).
  std::string CommandPrefix() const;

  std::optional<std::string> Variable(const char* name) override;

  // A prefix at folder (drive_c, and dosdevices/c: linking to it, as Wine lays them out)
  // whose drive C: holds a folder named ztemp (none when empty). Answers that folder as
  // Wine's mapping reaches it, through dosdevices/c:.
  std::filesystem::path MakePrefix(const std::filesystem::path& folder,
                                   std::string_view ztemp = "ZTEMP") const;
  // A table file in folder, last written at the moment given.
  void PutTable(const std::filesystem::path& folder, std::string_view name,
                std::time_t written) const;

 private:
  ScratchFolder scratch_;
  std::filesystem::path home_;
  std::map<std::string, std::string> variables_;
  std::optional<os::ScopedEnv> scope_;
};

}  // namespace tto::testing
