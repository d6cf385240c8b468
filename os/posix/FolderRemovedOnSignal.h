#pragma once

#include <filesystem>

namespace tto {

// While it lives, a signal that asks the program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT)
// first removes a scratch folder of files, then ends the program as that signal would
// have: nothing of the run is left behind by a kill, an interrupt or a closed terminal.
// Signals the program ignores (nohup) or handles otherwise are left as they are. One such
// folder at a time; a second is not watched.
class FolderRemovedOnSignal {
 public:
  // folderFd: the folder, opened, and kept open while this lives.
  FolderRemovedOnSignal(const std::filesystem::path& folder, int folderFd);
  ~FolderRemovedOnSignal();
  FolderRemovedOnSignal(const FolderRemovedOnSignal&) = delete;
  FolderRemovedOnSignal& operator=(const FolderRemovedOnSignal&) = delete;

 private:
  bool watching_ = false;
};

}  // namespace tto
