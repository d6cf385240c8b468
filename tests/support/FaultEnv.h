#pragma once

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>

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

}  // namespace tto::testing
