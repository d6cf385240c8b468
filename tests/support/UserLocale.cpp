#include "tests/support/UserLocale.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tto::testing {

namespace fs = std::filesystem;

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void ScopedEnvironment::Set(const char* name, const std::string& value) {
  if (!saved_.contains(name)) {
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name, value.c_str(), 1);
}

// The compiled locales are shared by every suite of the build, which ctest may run at the
// same time: each compiles into a folder of its own and renames it into place, so no suite
// ever reads a locale that another is still writing. When two compile the same locale,
// the first rename wins and the other's copy is dropped.
std::string CompiledLocales(std::string_view name) {
  const fs::path locales = fs::path(TTO_BINARY_DIR) / "test-locales";
  fs::create_directories(locales);
  const fs::path compiled = locales / (std::string(name) + ".UTF-8");
  if (fs::exists(compiled / "LC_TIME")) return locales.string();
  const fs::path building =
      locales / (compiled.filename().string() + ".building." + std::to_string(::getpid()));
  fs::remove_all(building);
  const std::string command =
      "localedef -i " + std::string(name) + " -f UTF-8 " + building.string() + " >/dev/null 2>&1";
  // localedef warns (status 1) about some locales it builds all the same.
  if (std::system(command.c_str()) != 0 && !fs::exists(building / "LC_TIME")) {
    fs::remove_all(building);
    ADD_FAILURE() << "localedef cannot build " << name << " (Debian package locales)";
    return {};
  }
  std::error_code renamed;
  fs::rename(building, compiled, renamed);
  fs::remove_all(building);
  if (!fs::exists(compiled / "LC_TIME")) {
    ADD_FAILURE() << "cannot put the compiled locale " << name << " in place at " << compiled;
    return {};
  }
  return locales.string();
}

RegionalSettings SettingsOfLocale(std::string_view name) {
  ScopedEnvironment environment;
  environment.Set("LOCPATH", CompiledLocales(name));
  environment.Set("LC_ALL", std::string(name) + ".UTF-8");
  // glibc's newlocale keeps a copy of LOCPATH it never frees; that is glibc's, not ours.
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  RegionalSettings settings = RegionalSettings::FromEnvironment();
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  return settings;
}

ScopedUserLocale::ScopedUserLocale(std::string_view name) : saved_(CurrentRegionalSettings()) {
  SetCurrentRegionalSettings(SettingsOfLocale(name));
}

ScopedUserLocale::~ScopedUserLocale() {
  SetCurrentRegionalSettings(saved_);
}

}  // namespace tto::testing
