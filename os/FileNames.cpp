#include "os/FileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "base/AnsiText.h"
#include "os/Env.h"
#include "os/FileDescriptor.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/LockedFile.h"

namespace tto::files {

bool FolderExists(const std::filesystem::path& folder) {
  struct stat info {};
  return os::Env::Current().StatPath(folder, &info, true) == 0 && S_ISDIR(info.st_mode);
}

bool IsAbsence(int error) {
  return error == ENOENT || error == ENOTDIR;
}

PathKind KindOf(const std::filesystem::path& path) {
  struct stat info {};
  if (os::Env::Current().StatPath(path, &info, true) != 0) {
    if (IsAbsence(errno)) return PathKind::Missing;
    throw FileError(errno, Operation::Stat, path);
  }
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  return S_ISREG(info.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

bool IsRegularFile(const std::filesystem::path& path) {
  struct stat info {};
  return os::Env::Current().StatPath(path, &info, true) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentity(
    const std::filesystem::path& path) {
  struct stat info {};
  if (os::Env::Current().StatPath(path, &info, true) != 0) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>(info.st_dev, info.st_ino);
}

std::optional<std::time_t> ModificationTime(const std::filesystem::path& path) {
  struct stat info {};
  if (os::Env::Current().StatPath(path, &info, true) != 0) return std::nullopt;
  return info.st_mtime;
}

void MakeFolders(const std::filesystem::path& folder) {
  if (folder.empty() || FolderExists(folder)) return;
  MakeFolders(folder.parent_path());
  if (os::Env::Current().MakeFolder(folder, 0700) != 0 && errno != EEXIST) {
    throw FileError(errno, Operation::MakeFolder, folder);
  }
}

std::vector<std::filesystem::path> ListFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> entries = os::Env::Current().List(folder, error);
  if (error) return {};
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::filesystem::path> FindCaseVariants(const std::filesystem::path& folder,
                                                    std::string_view fileName) {
  const std::string wanted = AnsiFoldCase(fileName);
  std::error_code error;
  std::vector<std::filesystem::path> entries = os::Env::Current().List(folder, error);
  if (error && !IsAbsence(error.value())) throw FileError(error.value(), Operation::List, folder);
  // Each name is converted once; the exact spelling first, the others in name order.
  std::vector<std::pair<bool, std::filesystem::path>> found;
  for (std::filesystem::path& entry : entries) {
    const std::string name = Utf8ToAnsi(entry.filename().string());
    if (AnsiFoldCase(name) == wanted) found.emplace_back(name != fileName, std::move(entry));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> paths;
  paths.reserve(found.size());
  for (auto& [inexact, path] : found) paths.push_back(std::move(path));
  return paths;
}

bool IsHeld(const std::filesystem::path& path) {
  os::Env& env = os::Env::Current();
  FileDescriptor descriptor(env.Open(path, O_RDONLY | O_NOFOLLOW));
  if (!descriptor.IsOpen()) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (env.Lock(descriptor.get(), F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

bool MayWrite(const std::filesystem::path& path) {
  return os::Env::Current().Access(path, W_OK) == 0;
}

bool DeleteUnlessHeld(const std::filesystem::path& path) {
  try {
    // A link is only a name: deleting it touches no file in use.
    if (IsSymbolicLink(path)) return os::Env::Current().Unlink(path) == 0;
    // Holding our own lock while unlinking closes the gap between the check and the
    // deletion: nobody can take the table in between.
    std::optional<LockedFile> file = LockedFile::TryOpen(path, LockedFile::Mode::OpenExisting);
    if (!file) return false;
    if (os::Env::Current().Unlink(path) != 0) return false;
    file->Close();
    return true;
  } catch (const FileError&) {
    return false;
  }
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (os::Env::Current().Rename(from, to) != 0) throw FileError(errno, Operation::Rename, to);
}

void SyncFolder(const std::filesystem::path& folder) {
  os::Env& env = os::Env::Current();
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  FileDescriptor descriptor(env.Open(where, O_RDONLY | O_DIRECTORY));
  if (!descriptor.IsOpen() || env.Sync(descriptor.get()) != 0) {
    throw FileError(errno, Operation::Sync, where);
  }
}

bool IsSymbolicLink(const std::filesystem::path& path) {
  struct stat info {};
  return os::Env::Current().StatPath(path, &info, false) == 0 && S_ISLNK(info.st_mode);
}

std::vector<std::uint8_t> ReadFileRange(const std::filesystem::path& path, std::uint64_t offset,
                                        std::size_t length) {
  FileDescriptor descriptor(os::Env::Current().Open(path, O_RDONLY));
  if (!descriptor.IsOpen()) throw FileError(errno, Operation::Open, path);
  std::vector<std::uint8_t> bytes(length);
  bytes.resize(ReadFully(descriptor.get(), bytes, static_cast<std::int64_t>(offset), path));
  return bytes;
}

}  // namespace tto::files

namespace tto {

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder,
                                           std::string_view fileName) {
  const std::vector<std::filesystem::path> variants = files::FindCaseVariants(folder, fileName);
  return variants.empty() ? std::filesystem::path() : variants.front();
}

}  // namespace tto
