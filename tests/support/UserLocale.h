#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "winrules/RegionalSettings.h"

namespace tto::testing {

// Sets environment variables for one scope, restoring them afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const char* name, const std::string& value);

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Compiles a real locale (es_ES, en_US, ...) in UTF-8 into a folder of the build, once, so
// that tests need no locale installed on the machine; answers the folder to give as
// LOCPATH, or an empty text (and a test failure) when localedef cannot build it.
std::string CompiledLocales(std::string_view name);

// The regional settings of a user's locale, read as the program reads them at start-up.
RegionalSettings SettingsOfLocale(std::string_view name);

// The program's regional settings are those of a user's locale for one scope.
class ScopedUserLocale {
 public:
  explicit ScopedUserLocale(std::string_view name);
  ~ScopedUserLocale();
  ScopedUserLocale(const ScopedUserLocale&) = delete;
  ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

 private:
  RegionalSettings saved_;
};

}  // namespace tto::testing
