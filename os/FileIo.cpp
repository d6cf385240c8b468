#include "os/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "os/Env.h"
#include "os/FileError.h"

namespace tto::files {

namespace {

off_t At(std::int64_t offset, std::size_t done) {
  return offset < 0 ? -1 : static_cast<off_t>(offset + static_cast<std::int64_t>(done));
}

}  // namespace

std::size_t ReadFully(int fd, std::span<std::uint8_t> out, std::int64_t offset,
                      const std::filesystem::path& path) {
  os::Env& env = os::Env::Current();
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = env.Read(fd, out.data() + done, out.size() - done, At(offset, done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, Operation::Read, path);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteFully(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset,
                const std::filesystem::path& path) {
  os::Env& env = os::Env::Current();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = env.Write(fd, bytes.data() + done, bytes.size() - done, At(offset, done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, Operation::Write, path);
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string ReadToEnd(int fd, const std::filesystem::path& path) {
  std::string bytes;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const std::size_t got = ReadFully(fd, buffer, -1, path);
    bytes.append(reinterpret_cast<const char*>(buffer), got);
    if (got < sizeof buffer) return bytes;
  }
}

FileForReading OpenRegularFile(const std::filesystem::path& path) {
  os::Env& env = os::Env::Current();
  FileForReading file;
  // O_NONBLOCK: opening a named pipe for reading would wait for a writer.
  file.fd = FileDescriptor(env.Open(path, O_RDONLY | O_NONBLOCK));
  if (!file.fd.IsOpen()) throw FileError(errno, Operation::Open, path);
  struct stat info {};
  if (env.Stat(file.fd.get(), &info) != 0) throw FileError(errno, Operation::Stat, path);
  if (!S_ISREG(info.st_mode)) {
    throw FileError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, Operation::Open, path);
  }
  file.size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

}  // namespace tto::files
