#pragma once

// File operations besides the locked table file itself: what is at a path, deleting with
// Windows' rule that a file in use stays, renaming, making and listing folders. Everything
// goes through the Env (os/Env.h).

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "os/Env.h"

namespace tto::files {

// Whether the folder is there, for searches: any failure to look counts as absence.
bool FolderExists(const std::filesystem::path& folder);

// What a path names (through links), as the system tells it. Missing only where the
// system says nothing is there; any other failure to look (no permission on a folder
// above, a failing disk) throws FileError (Stat), so that no message says "no existe"
// for what may well exist.
enum class PathKind { Missing, Folder, RegularFile, Other };
PathKind KindOf(const std::filesystem::path& path);

// Whether anything (a file, a folder, a link, even one that points nowhere) is at the
// path; a failure to look counts as nothing.
bool Exists(const std::filesystem::path& path);
// Whether the path names a regular file (through links).
bool IsRegularFile(const std::filesystem::path& path);
// What tells two paths to one file apart from two files (through links); nothing when
// the path cannot be seen.
std::optional<os::FileId> FileIdentity(const std::filesystem::path& path);
// When the file (through links) was last written; nothing when it cannot be seen.
std::optional<std::time_t> ModificationTime(const std::filesystem::path& path);

// Whether another opener holds a lock on the file.
bool IsHeld(const std::filesystem::path& path);

// Whether this process may write the file (false for a read-only file).
bool MayWrite(const std::filesystem::path& path);

// Deletes the file unless another opener holds it (Windows cannot delete a file in use,
// and Velmora must never lose a table under its feet). Answers whether it was deleted;
// any failure answers false.
bool DeleteUnlessHeld(const std::filesystem::path& path);

// Removes the file or link; answers whether it is gone. For clean-ups: a failure is
// answered, never thrown.
bool RemoveQuietly(const std::filesystem::path& path) noexcept;

// Renames from over to, replacing what to names (a symbolic link itself, never its
// target). Throws FileError (Rename).
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts the folder's entries (a rename, a new file) on the disk. Throws FileError (Sync).
void SyncFolder(const std::filesystem::path& folder);

// The file a path names once every symbolic link on the way is followed: the path itself
// when it is no link, the name a link that points nowhere stands for. Throws FileError
// (Stat) when a link cannot be read, and of kind IsLink when the links go round in a loop.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// Whether the path names a symbolic link (dangling or not).
bool IsSymbolicLink(const std::filesystem::path& path);

// Makes the folder and every missing folder above it (mode 0700: a person's own settings).
// Throws FileError (MakeFolder) naming the folder that could not be made.
void MakeFolders(const std::filesystem::path& folder);

// Every entry of the folder, in name order; empty when it cannot be listed.
std::vector<std::filesystem::path> ListFolder(const std::filesystem::path& folder);

}  // namespace tto::files
