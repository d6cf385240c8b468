#pragma once

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "os/Env.h"

namespace tto::testing {

// The system, except that one chosen call fails: the Nth write, sync or rename (counted
// together, from 1) answers the chosen errno, as a full disk (ENOSPC) or a failing device
// (EIO) would. Counting alone (no failure) tells how many such calls a run makes, so a
// test can fail each of them in turn. The clock can be fixed too.
class FaultEnv : public os::Env {
 public:
  enum Calls { kWrite = 1, kSync = 2, kRename = 4, kAll = 7 };

  FaultEnv() = default;
  FaultEnv(int failAt, int error, int calls = kAll)
      : failAt_(failAt), error_(error), calls_(calls) {}

  int Counted() const { return counted_; }
  bool Failed() const { return failed_; }
  void FixClock(std::time_t now) { now_ = now; }

  ssize_t Write(int fd, const void* buffer, std::size_t size, off_t offset) override {
    if (Fails(kWrite)) return -1;
    return Env::Write(fd, buffer, size, offset);
  }
  // A test cannot cut the power, so a sync is counted (and may fail) but does not wait
  // for the disk: hundreds of runs stay quick.
  int Sync(int) override { return Fails(kSync) ? -1 : 0; }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (Fails(kRename)) return -1;
    return Env::Rename(from, to);
  }
  std::time_t Now() override { return now_ ? *now_ : Env::Now(); }

 private:
  bool Fails(int kind) {
    if ((calls_ & kind) == 0) return false;
    if (++counted_ != failAt_) return false;
    failed_ = true;
    errno = error_;
    return true;
  }

  int failAt_ = 0;
  int error_ = 0;
  int calls_ = kAll;
  int counted_ = 0;
  bool failed_ = false;
  std::optional<std::time_t> now_;
};

// What the user reads for the errors FaultEnv injects.
inline const char* InjectedReason(int error) {
  return error == ENOSPC ? "no queda espacio en el disco"
                         : "error de lectura o escritura en el dispositivo";  // EIO
}

// A file system without hard links (FAT, exFAT, many network shares): every link fails.
struct NoHardLinksEnv : os::Env {
  int Link(const std::filesystem::path&, const std::filesystem::path&) override {
    errno = EPERM;
    return -1;
  }
};

// The system, except that looking at one path fails with the chosen errno, as a failing
// disk or a share that went away answers: its stat (Stat), or its listing (List).
class UnreadablePathEnv : public os::Env {
 public:
  enum Look { kStat, kList };
  UnreadablePathEnv(std::filesystem::path path, Look look, int error)
      : path_(std::move(path)), look_(look), error_(error) {}

  int StatPath(const std::filesystem::path& path, struct stat* info, bool followLinks) override {
    if (look_ == kStat && path == path_) {
      errno = error_;
      return -1;
    }
    return Env::StatPath(path, info, followLinks);
  }
  std::vector<std::filesystem::path> List(const std::filesystem::path& folder,
                                          std::error_code& error) override {
    if (look_ == kList && folder == path_) {
      error = std::error_code(error_, std::generic_category());
      return {};
    }
    return Env::List(folder, error);
  }

 private:
  std::filesystem::path path_;
  Look look_;
  int error_;
};

}  // namespace tto::testing
