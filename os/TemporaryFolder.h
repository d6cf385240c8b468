#pragma once

#include <filesystem>
#include <memory>

namespace tto {

// A fresh, private folder under the system's temporary folder, removed with everything
// in it when the object goes away, and also when a signal or the closing of its console
// ends the program. Its name carries the program's process id and the program holds a
// lock on it while it lives, so that one a killed program left (a kill, a power cut) is
// told from one in use and removed by the next TemporaryFolder. Failing to make one is a
// RunError naming the folder.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Where the folders are made: the Env's temporary folder.
  static std::filesystem::path Base();

 private:
  // The lock on the folder, and its removal on a signal.
  struct Held;
  std::filesystem::path path_;
  std::unique_ptr<Held> held_;
};

}  // namespace tto
