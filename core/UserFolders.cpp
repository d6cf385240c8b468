/*
 * Reads HOME and the XDG base folders through os::Env. A folder whose variable is unset, empty or
 * relative falls back under HOME. Expand resolves a leading tilde against that home.
 */
#include "core/UserFolders.h"

#include <optional>

#include "os/Env.h"

namespace tto {

namespace {

std::filesystem::path AbsoluteVariable(const char* name) {
  const std::optional<std::string> value = os::Env::Current().Variable(name);
  // The freedesktop rules ignore a relative value.
  if (!value || value->empty() || value->front() != '/') return {};
  return *value;
}

}  // namespace

UserFolders UserFolders::Current() {
  UserFolders folders;
  // HOME is taken as given, without the absolute check. When it is unset, home stays empty, every
  // fallback below is skipped and those folders stay empty too.
  if (std::optional<std::string> home = os::Env::Current().Variable("HOME")) folders.home = *home;
  folders.config = AbsoluteVariable("XDG_CONFIG_HOME");
  if (folders.config.empty() && !folders.home.empty()) folders.config = folders.home / ".config";
  folders.data = AbsoluteVariable("XDG_DATA_HOME");
  if (folders.data.empty() && !folders.home.empty()) {
    folders.data = folders.home / ".local" / "share";
  }
  folders.state = AbsoluteVariable("XDG_STATE_HOME");
  if (folders.state.empty() && !folders.home.empty()) {
    folders.state = folders.home / ".local" / "state";
  }
  return folders;
}

std::filesystem::path UserFolders::Expand(const std::string& folder) const {
  if (folder == "~") return home;
  // Only exactly "~" or a "~/" prefix expands, so "~x" is returned unchanged. With an empty home,
  // "~/a" gives the relative path "a".
  if (folder.starts_with("~/")) return home / folder.substr(2);
  return folder;
}

}  // namespace tto
