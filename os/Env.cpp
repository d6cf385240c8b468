#include "os/Env.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tto::os {

namespace {

Env* current = nullptr;

}  // namespace

Env& Env::Default() {
  // Never destroyed: handlers that run at exit (the hosted window writing its flag when
  // the X server goes) still reach the system after static objects are gone.
  static Env* const system = new Env;
  return *system;
}

Env& Env::Current() {
  return current != nullptr ? *current : Default();
}

int Env::Open(const std::filesystem::path& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

int Env::Close(int fd) {
  return ::close(fd);
}

ssize_t Env::Read(int fd, void* buffer, std::size_t size, off_t offset) {
  return offset < 0 ? ::read(fd, buffer, size) : ::pread(fd, buffer, size, offset);
}

ssize_t Env::Write(int fd, const void* buffer, std::size_t size, off_t offset) {
  return offset < 0 ? ::write(fd, buffer, size) : ::pwrite(fd, buffer, size, offset);
}

int Env::Sync(int fd) {
  return ::fsync(fd);
}

int Env::Truncate(int fd, off_t size) {
  return ::ftruncate(fd, size);
}

int Env::Stat(int fd, struct stat* info) {
  return ::fstat(fd, info);
}

int Env::StatPath(const std::filesystem::path& path, struct stat* info, bool followLinks) {
  return followLinks ? ::stat(path.c_str(), info) : ::lstat(path.c_str(), info);
}

int Env::Access(const std::filesystem::path& path, int mode) {
  return ::access(path.c_str(), mode);
}

int Env::ReadLink(const std::filesystem::path& path, std::filesystem::path& target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return -1;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      target = text;
      return 0;
    }
    text.resize(text.size() * 2);  // perhaps cut short: read again with more room
  }
}

int Env::Lock(int fd, int command, struct flock* lock) {
  return ::fcntl(fd, command, lock);
}

int Env::LockWhole(int fd, int operation) {
  return ::flock(fd, operation);
}

int Env::Chmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}

int Env::Chown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int Env::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str());
}

int Env::Link(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::link(from.c_str(), to.c_str());
}

int Env::Unlink(const std::filesystem::path& path) {
  return ::unlink(path.c_str());
}

int Env::MakeFolder(const std::filesystem::path& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode);
}

std::filesystem::path Env::RealPath(const std::filesystem::path& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::filesystem::path answer(resolved);
  std::free(resolved);
  return answer;
}

std::vector<std::filesystem::path> Env::List(const std::filesystem::path& folder,
                                             std::error_code& error) {
  std::vector<std::filesystem::path> entries;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

std::time_t Env::Now() {
  return std::time(nullptr);
}

std::optional<std::string> Env::Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ScopedEnv::ScopedEnv(Env& env) : previous_(current) {
  current = &env;
}

ScopedEnv::~ScopedEnv() {
  current = previous_;
}

std::tm LocalNow() {
  return LocalTime(Env::Current().Now());
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace tto::os
