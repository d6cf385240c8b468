/*
 * Declares a pass-through Env: each override hands its arguments unchanged to the Env given at
 * construction and returns that Env's answer. A subclass overrides only the calls it wants to
 * watch or alter and inherits plain forwarding for the rest.
 */
#pragma once

#include "os/Env.h"

namespace tto::os {

// An Env that passes every call on to another (by default the one in force when it was
// made), for an Env that watches or changes a few calls and leaves the rest as they were,
// a test's Env included.
class ForwardingEnv : public Env {
 public:
  // next is bound by reference at construction, so a later change of Env::Current() does not
  // redirect this object, and the Env it names must outlive it.
  explicit ForwardingEnv(Env& next = Env::Current()) : next_(next) {}

  // Default arguments of virtual functions follow the static type: a call made through an Env
  // reference uses whatever default Env declares, not this 0.
  int Open(const std::filesystem::path& path, int flags, mode_t mode = 0) override {
    return next_.Open(path, flags, mode);
  }
  int Close(int fd) override { return next_.Close(fd); }
  ssize_t Read(int fd, void* buffer, std::size_t size, off_t offset) override {
    return next_.Read(fd, buffer, size, offset);
  }
  ssize_t Write(int fd, const void* buffer, std::size_t size, off_t offset) override {
    return next_.Write(fd, buffer, size, offset);
  }
  int Sync(int fd) override { return next_.Sync(fd); }
  int Truncate(int fd, off_t size) override { return next_.Truncate(fd, size); }
  int Stat(int fd, struct stat* info) override { return next_.Stat(fd, info); }
  int StatPath(const std::filesystem::path& path, struct stat* info, bool followLinks) override {
    return next_.StatPath(path, info, followLinks);
  }
  int Access(const std::filesystem::path& path, int mode) override {
    return next_.Access(path, mode);
  }
  int ReadLink(const std::filesystem::path& path, std::filesystem::path& target) override {
    return next_.ReadLink(path, target);
  }
  int Lock(int fd, int command, struct flock* lock) override {
    return next_.Lock(fd, command, lock);
  }
  int LockWhole(int fd, int operation) override { return next_.LockWhole(fd, operation); }
  int Chmod(int fd, mode_t mode) override { return next_.Chmod(fd, mode); }
  int Chown(int fd, uid_t owner, gid_t group) override { return next_.Chown(fd, owner, group); }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return next_.Rename(from, to);
  }
  int Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return next_.Link(from, to);
  }
  int Unlink(const std::filesystem::path& path) override { return next_.Unlink(path); }
  int MakeFolder(const std::filesystem::path& path, mode_t mode) override {
    return next_.MakeFolder(path, mode);
  }
  // Failures travel back only through next's return value or its error argument; this class adds
  // no handling of its own.
  std::vector<std::filesystem::path> List(const std::filesystem::path& folder,
                                          std::error_code& error) override {
    return next_.List(folder, error);
  }
  // Now and Variable forward too, so a subclass can fix the clock or the variables a test sees by
  // overriding just these.
  std::time_t Now() override { return next_.Now(); }
  std::optional<std::string> Variable(const char* name) override { return next_.Variable(name); }

 private:
  // A reference, not ownership: copying or destroying a ForwardingEnv leaves next untouched.
  Env& next_;
};

}  // namespace tto::os
