#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "os/System.h"

namespace tto::testing {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A name in the folder, given in UTF-8.
  std::filesystem::path operator/(std::string_view name) const;

  // Writes a file (bytes as given) and answers its path.
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);

// The separator of folders in a path as messages show it: '\\' on Windows.
inline constexpr char kShownSeparator = os::kWindows ? '\\' : '/';

// Every file of a folder by name, with its bytes: two snapshots are equal only when the
// folder holds the same files byte for byte (and no temporary was left behind).
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

}  // namespace tto::testing
