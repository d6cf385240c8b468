#pragma once

#include <filesystem>

namespace tto {

// A fresh, private folder under the system's temporary folder, removed with everything
// in it when the object goes away. Failing to make one is a RunError.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tto
