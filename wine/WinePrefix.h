#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "wine/UserFolders.h"

namespace tto {

// A Wine prefix: the folder that holds one Windows machine of Wine's, with its drives
// (dosdevices/c:, d:, ... linking to Unix folders; drive_c the folder Wine made for C:) and
// its registry (system.reg). Drive C: is what makes a folder a prefix, for the search of
// the known prefixes and for install-bridge alike: a folder without it holds neither
// Velmora nor C:\ZTEMP.

// Who made a Wine prefix, which tells where it lies: plain Wine (~/.wine), Bottles (one
// folder per bottle, natively or as a Flatpak), PlayOnLinux, Lutris (a folder of the
// person's choosing, named in its game files) or CrossOver.
enum class PrefixKind { Wine, Bottles, BottlesFlatpak, PlayOnLinux, Lutris, CrossOver };

struct WinePrefix {
  PrefixKind kind = PrefixKind::Wine;
  std::filesystem::path folder;  // holds drive_c and dosdevices
};

// The prefix for people: who made it and its folder's name ("Bottles «Velmora»").
// Program text.
std::string PrefixTitle(const WinePrefix& prefix);

// Drive C: of a prefix, as Wine maps it (dosdevices/c:), else its drive_c; empty when the
// folder has neither, and is no prefix.
std::filesystem::path DriveC(const std::filesystem::path& prefix);

// Whether the folder is a Wine prefix: it holds drive C:.
bool IsWinePrefix(const std::filesystem::path& folder);

// The Unix folder of a drive of the prefix (letter a to z, either case): dosdevices/x:,
// and for C: its drive_c too (DriveC); empty when the prefix has no such drive.
std::filesystem::path PrefixDrive(const std::filesystem::path& prefix, char letter);

// $WINEPREFIX, the prefix the person's Wine commands use, when set and not empty.
std::optional<std::filesystem::path> PrefixVariable();

// The prefix Wine uses when WINEPREFIX is not set: ~/.wine.
std::filesystem::path DefaultPrefix(const UserFolders& folders);

// 32 or 64: the architecture Wine wrote into the prefix's registry ("#arch=win32" or
// "#arch=win64" near the top of system.reg); a prefix made before Wine wrote it is a
// 32-bit one. A prefix without system.reg, or with an architecture of another name, is a
// RunError that says so.
int PrefixBits(const std::filesystem::path& prefix);

}  // namespace tto
