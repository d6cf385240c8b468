#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "os/EnvWrapper.h"

namespace tto::os {

// For a test's messages: the kind by its number.
inline std::ostream& operator<<(std::ostream& out, ErrorKind kind) {
  return out << "ErrorKind " << static_cast<int>(kind);
}

}  // namespace tto::os

namespace tto::testing {

// The system, except that one chosen call fails: the Nth write, sync, rename, removal or
// opening that may create or write a file (counted together, from 1; a folder's sync is a
// sync) fails with the chosen kind, as a full disk (NoSpace) or a failing device (Device)
// would. A persistent fault goes on failing every
// such call after the first, as a disk that stays full does, so the clean-up meets it too.
// Counting alone (no failure) tells how many such calls a run makes, so a test can fail
// each of them in turn. The clock can be fixed too.
class FaultEnv : public os::EnvWrapper {
 public:
  enum Calls { kWrite = 1, kSync = 2, kRename = 4, kOpen = 8, kRemove = 16, kAll = 31 };
  enum class Lasting { Once, Persistent };

  FaultEnv() = default;
  FaultEnv(int failAt, os::ErrorKind error, int calls = kAll, Lasting lasting = Lasting::Once)
      : failAt_(failAt), error_(error), calls_(calls), lasting_(lasting) {}

  int Counted() const { return counted_; }
  bool Failed() const { return failed_; }
  // Which kind of call failed first (one of Calls); 0 while none has.
  int FailedCall() const { return failedCall_; }
  void FixClock(std::time_t now) { now_ = now; }

  std::unique_ptr<os::File> Open(const std::filesystem::path& path, os::OpenFor how) override {
    if (how.create != os::OpenFor::Create::Existing || how.access != os::OpenFor::Access::Read) {
      Check(kOpen, files::Operation::Open, path);
    }
    return std::make_unique<File>(*this, EnvWrapper::Open(path, how), path);
  }
  void Remove(const std::filesystem::path& path) override {
    Check(kRemove, files::Operation::Delete, path);
    EnvWrapper::Remove(path);
  }
  void Replace(const std::filesystem::path& from, const std::filesystem::path& to,
               const std::filesystem::path* keepOldAs) override {
    Check(kRename, files::Operation::Rename, to);
    EnvWrapper::Replace(from, to, keepOldAs);
  }
  // A test cannot cut the power, so a sync is counted (and may fail) but does not wait
  // for the disk: hundreds of runs stay quick.
  void SyncFolder(const std::filesystem::path& folder) override {
    Check(kSync, files::Operation::Sync, folder);
  }
  std::time_t Now() override { return now_ ? *now_ : EnvWrapper::Now(); }

 private:
  class File : public os::FileWrapper {
   public:
    File(FaultEnv& env, std::unique_ptr<os::File> file, std::filesystem::path path)
        : FileWrapper(std::move(file)), env_(env), path_(std::move(path)) {}
    void Write(std::span<const std::uint8_t> bytes) override {
      env_.Check(kWrite, files::Operation::Write, path_);
      FileWrapper::Write(bytes);
    }
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
      env_.Check(kWrite, files::Operation::Write, path_);
      FileWrapper::WriteAt(offset, bytes);
    }
    void Sync() override { env_.Check(kSync, files::Operation::Sync, path_); }

   private:
    FaultEnv& env_;
    std::filesystem::path path_;
  };

  void Check(int kind, files::Operation operation, const std::filesystem::path& path) {
    if ((calls_ & kind) == 0) return;
    ++counted_;
    const bool fails = failAt_ > 0 && (counted_ == failAt_ ||
                                       (lasting_ == Lasting::Persistent && counted_ > failAt_));
    if (!fails) return;
    if (!failed_) failedCall_ = kind;
    failed_ = true;
    throw files::FileError(error_, operation, path);
  }

  int failAt_ = 0;
  os::ErrorKind error_ = os::ErrorKind::Other;
  int calls_ = kAll;
  Lasting lasting_ = Lasting::Once;
  int counted_ = 0;
  bool failed_ = false;
  int failedCall_ = 0;
  std::optional<std::time_t> now_;
};

// What the user reads for the errors FaultEnv injects.
inline const char* InjectedReason(os::ErrorKind error) {
  return error == os::ErrorKind::NoSpace ? "no queda espacio en el disco"
                                         : "error de lectura o escritura en el dispositivo";
}

// A file system without hard links (FAT, exFAT, many network shares): an old file cannot
// be kept under a second name while its replacement takes its place.
struct NoHardLinksEnv : os::EnvWrapper {
  void Replace(const std::filesystem::path& from, const std::filesystem::path& to,
               const std::filesystem::path* keepOldAs) override {
    if (keepOldAs != nullptr && Stat(to, false)) {
      throw files::FileError(os::ErrorKind::Denied, files::Operation::Rename, to);
    }
    EnvWrapper::Replace(from, to, keepOldAs);
  }
};

// The system, except that looking at one path fails with the chosen kind, as a failing
// disk or a share that went away answers: its stat (Stat), or its listing (List).
class UnreadablePathEnv : public os::EnvWrapper {
 public:
  enum Look { kStat, kList };
  UnreadablePathEnv(std::filesystem::path path, Look look, os::ErrorKind error)
      : path_(std::move(path)), look_(look), error_(error) {}

  std::optional<os::FileInfo> Stat(const std::filesystem::path& path, bool followLinks) override {
    if (look_ == kStat && path == path_)
      throw files::FileError(error_, files::Operation::Stat, path);
    return EnvWrapper::Stat(path, followLinks);
  }
  std::vector<std::filesystem::path> List(const std::filesystem::path& folder) override {
    if (look_ == kList && folder == path_) {
      throw files::FileError(error_, files::Operation::List, folder);
    }
    return EnvWrapper::List(folder);
  }

 private:
  std::filesystem::path path_;
  Look look_;
  os::ErrorKind error_;
};

}  // namespace tto::testing
