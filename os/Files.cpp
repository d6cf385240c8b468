#include "os/Files.h"

#include <algorithm>
#include <string>
#include <utility>

#include "os/FileError.h"
#include "os/LockedFile.h"

namespace tto::files {

namespace {

// What is at the path; nothing when nothing is there or it cannot be seen.
std::optional<os::FileInfo> Look(const std::filesystem::path& path, bool followLinks) {
  try {
    return os::Env::Current().Stat(path, followLinks);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

bool IsOfType(const std::filesystem::path& path, os::FileInfo::Type type, bool followLinks) {
  const std::optional<os::FileInfo> info = Look(path, followLinks);
  return info && info->type == type;
}

}  // namespace

bool FolderExists(const std::filesystem::path& folder) {
  return IsOfType(folder, os::FileInfo::Type::Folder, true);
}

bool Exists(const std::filesystem::path& path) {
  return Look(path, false).has_value();
}

PathKind KindOf(const std::filesystem::path& path) {
  const std::optional<os::FileInfo> info = os::Env::Current().Stat(path, true);
  if (!info) return PathKind::Missing;
  if (info->type == os::FileInfo::Type::Folder) return PathKind::Folder;
  return info->type == os::FileInfo::Type::RegularFile ? PathKind::RegularFile : PathKind::Other;
}

bool IsRegularFile(const std::filesystem::path& path) {
  return IsOfType(path, os::FileInfo::Type::RegularFile, true);
}

bool IsSymbolicLink(const std::filesystem::path& path) {
  return IsOfType(path, os::FileInfo::Type::Link, false);
}

std::filesystem::path FollowLinks(const std::filesystem::path& path) {
  // As many links as the system itself follows before it gives up.
  constexpr int kMaxLinks = 40;
  os::Env& env = os::Env::Current();
  std::filesystem::path current = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    const std::optional<os::FileInfo> info = env.Stat(current, false);
    if (!info || info->type != os::FileInfo::Type::Link) return current;
    const std::filesystem::path next = env.ReadLink(current);
    // A relative link is read from the folder that holds it; the folder's own path goes to
    // the system as it is (a ".." after a linked folder is the system's to resolve).
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw FileError(os::ErrorKind::IsLink, Operation::Stat, path);
}

std::optional<os::FileId> FileIdentity(const std::filesystem::path& path) {
  const std::optional<os::FileInfo> info = Look(path, true);
  if (!info) return std::nullopt;
  return info->id;
}

std::optional<std::time_t> ModificationTime(const std::filesystem::path& path) {
  const std::optional<os::FileInfo> info = Look(path, true);
  if (!info) return std::nullopt;
  return info->modified;
}

void MakeFolders(const std::filesystem::path& folder) {
  if (folder.empty() || FolderExists(folder)) return;
  MakeFolders(folder.parent_path());
  try {
    os::Env::Current().MakeFolder(folder);
  } catch (const FileError& error) {
    if (error.kind() != os::ErrorKind::Exists) throw;
  }
}

std::vector<std::filesystem::path> ListFolder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  try {
    entries = os::Env::Current().List(folder);
  } catch (const FileError&) {
    return {};
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool IsHeld(const std::filesystem::path& path) {
  return os::Env::Current().IsHeld(path);
}

bool MayWrite(const std::filesystem::path& path) {
  try {
    os::Env::Current().CheckMayWrite(path);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

bool RemoveQuietly(const std::filesystem::path& path) noexcept {
  try {
    os::Env::Current().Remove(path);
    return true;
  } catch (...) {
    return false;
  }
}

bool DeleteUnlessHeld(const std::filesystem::path& path) {
  try {
    // A link is only a name: deleting it touches no file in use.
    if (IsSymbolicLink(path)) return RemoveQuietly(path);
    // Holding our own lock while removing closes the gap between the check and the
    // deletion: nobody can take the table in between.
    std::optional<LockedFile> file = LockedFile::TryOpen(path, LockedFile::Mode::OpenExisting);
    if (!file) return false;
    if (!RemoveQuietly(path)) return false;
    file->Close();
    return true;
  } catch (const FileError&) {
    return false;
  }
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  os::Env::Current().Replace(from, to);
}

void SyncFolder(const std::filesystem::path& folder) {
  os::Env::Current().SyncFolder(folder);
}

}  // namespace tto::files
