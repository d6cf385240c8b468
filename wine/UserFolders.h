#pragma once

#include <filesystem>
#include <string>

namespace tto {

// The person's folders where Wine's front ends keep their prefixes and files, read from
// the environment of the moment (core/BaseFolders.h).
struct UserFolders {
  std::filesystem::path home;    // $HOME; empty when unset
  std::filesystem::path config;  // $XDG_CONFIG_HOME when absolute, else ~/.config
  std::filesystem::path data;    // $XDG_DATA_HOME when absolute, else ~/.local/share

  static UserFolders Current();

  // A folder as a person writes it: a leading ~ or ~/ is the home folder.
  std::filesystem::path Expand(const std::string& folder) const;
};

}  // namespace tto
