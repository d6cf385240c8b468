/*
 * Reads the person's home, configuration and data folders from the environment, and expands a
 * leading tilde in folders as people write them.
 */
#include "wine/UserFolders.h"

#include "core/BaseFolders.h"

namespace tto {

UserFolders UserFolders::Current() {
  UserFolders folders;
  folders.home = HomeFolder();
  folders.config = BaseFolder("XDG_CONFIG_HOME", ".config");
  folders.data = BaseFolder("XDG_DATA_HOME", ".local/share");
  return folders;
}

// Only "~" and "~/…" are expanded; "~name" and anything else come back unchanged.
std::filesystem::path UserFolders::Expand(const std::string& folder) const {
  if (folder == "~") return home;
  if (folder.starts_with("~/")) return home / folder.substr(2);
  return folder;
}

}  // namespace tto
