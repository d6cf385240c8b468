#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/EnvWrapper.h"

namespace tto::testing {

// A power cut while a run changes one folder. Every change the run makes (a file created,
// written, truncated or synced, a rename, a removal, a folder made or synced) is counted;
// before the chosen one the power goes: that call and every later one throws Cut, so
// nothing more reaches the disk, and the run ends as it may.
//
// What the disk shows when the power comes back follows what was put on it: each file
// holds what it held at its last sync (nothing, for one never synced), under the names the
// folder had at its last sync. A rename, creation or removal made since then may or may
// not have reached the disk; StatesAfterCut answers the states a test must expect: none
// of them there, all of them there, and each rename alone there (a file system may write
// one rename of the folder before the others).
class PowerCutEnv : public os::EnvWrapper {
 public:
  struct Cut {};
  using FolderState = std::map<std::string, std::string>;  // file name: bytes

  // cutAt 0: the power stays on, and the changes are only counted.
  PowerCutEnv(std::filesystem::path folder, int cutAt, os::Env& next = os::Env::Current());
  ~PowerCutEnv() override;

  int Changes() const { return changes_; }
  bool PowerWentOff() const { return off_; }
  std::vector<FolderState> StatesAfterCut() const;

  std::unique_ptr<os::File> Open(const std::filesystem::path& path, os::OpenFor how) override;
  std::optional<os::FileInfo> Stat(const std::filesystem::path& path, bool followLinks) override;
  std::vector<std::filesystem::path> List(const std::filesystem::path& folder) override;
  bool IsHeld(const std::filesystem::path& path) override;
  void Replace(const std::filesystem::path& from, const std::filesystem::path& to,
               const std::filesystem::path* keepOldAs) override;
  void Remove(const std::filesystem::path& path) override;
  void MakeFolder(const std::filesystem::path& path) override;
  void SyncFolder(const std::filesystem::path& folder) override;
  std::unique_ptr<os::Lock> LockFolder(const std::filesystem::path& folder) override;

 private:
  class File;
  using Names = std::map<std::string, int>;  // file name: file number
  // One change of the folder's names since its last sync.
  struct Change {
    enum Kind { Create, Rename, Remove } kind;
    std::string name;  // created or removed; a rename's target
    std::string from;  // a rename's source
    std::string keptAs;
    int file = -1;
  };

  // Counts a change; the power goes at the chosen one.
  void Changing();
  void Alive() const;
  // The name within the folder; empty for a path elsewhere.
  std::string NameOf(const std::filesystem::path& path) const;
  void Synced(int file, std::string bytes) { synced_[file] = std::move(bytes); }
  FolderState StateOf(const Names& names) const;
  static void Apply(Names& names, const Change& change);

  std::filesystem::path folder_;
  int cutAt_;
  int changes_ = 0;
  bool off_ = false;
  int nextFile_ = 0;
  Names current_;
  Names durable_;
  std::vector<Change> pending_;
  std::map<int, std::string> synced_;
};

}  // namespace tto::testing
