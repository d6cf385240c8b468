#pragma once

#include <filesystem>
#include <memory>

#include "os/FileDescriptor.h"
#include "os/FolderRemovedOnSignal.h"

namespace tto {

// A fresh, private folder under the system's temporary folder, removed with everything
// in it when the object goes away, and also when a signal ends the program
// (FolderRemovedOnSignal). Its name carries the program's process id and the program holds
// a lock on it while it lives, so that one a killed program left (SIGKILL, a power cut) is
// told from one in use and removed by the next TemporaryFolder. Failing to make one is a
// RunError naming the folder.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Where the folders are made: $TMPDIR, or /tmp when it is not set.
  static std::filesystem::path Base();

 private:
  std::filesystem::path path_;
  FileDescriptor held_;
  std::unique_ptr<FolderRemovedOnSignal> removedOnSignal_;
};

}  // namespace tto
