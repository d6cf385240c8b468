#pragma once

#include <filesystem>
#include <string>

namespace tto {

// The person's own folders, as freedesktop desktops lay them out, read from the
// environment of the moment (through the OS seam, so tests can give a home of their own).
struct UserFolders {
  std::filesystem::path home;    // $HOME; empty when unset
  std::filesystem::path config;  // $XDG_CONFIG_HOME when absolute, else ~/.config
  std::filesystem::path data;    // $XDG_DATA_HOME when absolute, else ~/.local/share
  std::filesystem::path state;   // $XDG_STATE_HOME when absolute, else ~/.local/state

  static UserFolders Current();

  // A folder as a person writes it: a leading ~ or ~/ is the home folder.
  std::filesystem::path Expand(const std::string& folder) const;
};

}  // namespace tto
