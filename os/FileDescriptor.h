#pragma once

#include <utility>

#include "os/Env.h"

namespace tto {

// Owns a raw file descriptor and closes it (through the Env) when the scope ends. A
// negative descriptor (a failed open) owns nothing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) os::Env::Current().Close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) os::Env::Current().Close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closes now, answering whether the close succeeded (a write may fail only here).
  bool Close() { return fd_ < 0 || os::Env::Current().Close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

}  // namespace tto
