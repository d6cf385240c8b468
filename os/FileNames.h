#pragma once

// File operations besides the locked table file itself: finding names the way Windows
// does (whatever their case), deleting with Windows' rule that a file in use stays,
// renaming, reading a file's bytes. Everything goes through the Env (os/Env.h).

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tto::files {

// Whether the folder is there, for searches: any failure to look counts as absence.
bool FolderExists(const std::filesystem::path& folder);

// What a path names (through links), as the system tells it. Missing only where the
// system says nothing is there; any other failure to look (no permission on a folder
// above, a failing disk) throws FileError (Stat), so that no message says "no existe"
// for what may well exist.
enum class PathKind { Missing, Folder, RegularFile, Other };
PathKind KindOf(const std::filesystem::path& path);

// Whether the system says nothing is at the path (no such entry, or a part of the path
// that is not a folder).
bool IsAbsence(int error);
// Whether the path names a regular file (through links).
bool IsRegularFile(const std::filesystem::path& path);
// What tells two paths to one file apart from two files (device and inode, through
// links); nothing when the path cannot be seen.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentity(
    const std::filesystem::path& path);
// When the file (through links) was last written; nothing when it cannot be seen.
std::optional<std::time_t> ModificationTime(const std::filesystem::path& path);

// Every entry of folder whose name equals fileName ignoring case (program text), the
// exact spelling first, the others in name order. Empty when the folder is missing; a
// folder that cannot be listed for another reason throws FileError (List).
std::vector<std::filesystem::path> FindCaseVariants(const std::filesystem::path& folder,
                                                    std::string_view fileName);

// Whether another opener holds a lock on the file.
bool IsHeld(const std::filesystem::path& path);

// Whether this process may write the file (false for a read-only file).
bool MayWrite(const std::filesystem::path& path);

// Deletes the file unless another opener holds it (Windows cannot delete a file in use,
// and Velmora must never lose a table under its feet). Answers whether it was deleted;
// any failure answers false.
bool DeleteUnlessHeld(const std::filesystem::path& path);

// Renames from over to, replacing what to names (a symbolic link itself, never its
// target). Throws FileError (Rename).
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts the folder's entries (a rename, a new file) on the disk. Throws FileError (Sync).
void SyncFolder(const std::filesystem::path& folder);

// Whether the path names a symbolic link (dangling or not).
bool IsSymbolicLink(const std::filesystem::path& path);

// Makes the folder and every missing folder above it (mode 0700: a person's own settings).
// Throws FileError (MakeFolder) naming the folder that could not be made.
void MakeFolders(const std::filesystem::path& folder);

// Every entry of the folder, in name order; empty when it cannot be listed.
std::vector<std::filesystem::path> ListFolder(const std::filesystem::path& folder);

// Up to length bytes of the file from offset (fewer at its end). Throws FileError when
// the file cannot be opened or read.
std::vector<std::uint8_t> ReadFileRange(const std::filesystem::path& path, std::uint64_t offset,
                                        std::size_t length);

}  // namespace tto::files

namespace tto {

// The path of a file in folder whose name equals fileName ignoring case, or an empty
// path when there is none.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder,
                                           std::string_view fileName);

}  // namespace tto
