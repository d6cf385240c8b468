#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/UserFolders.h"

namespace tto {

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

// The prefix's C:\ZTEMP whatever the case of its name; empty when it has none.
std::filesystem::path ExchangeOfPrefix(const std::filesystem::path& prefix);

// The known prefixes of the person, in the order of looking: ~/.wine, Bottles, Bottles'
// Flatpak, PlayOnLinux, Lutris' game files (configuration, then data folder), CrossOver.
struct PrefixSearch {
  std::vector<std::string> places;   // every place looked in (program text), in that order
  std::vector<WinePrefix> prefixes;  // every prefix found there, once each
};
PrefixSearch FindWinePrefixes(const UserFolders& folders);

// The prefix whose C:\ZTEMP the folder is (it lies in drive_c or dosdevices/c: of a
// prefix), with its kind when it is a known prefix (plain Wine otherwise); nothing for a
// folder elsewhere.
std::optional<WinePrefix> PrefixOfExchange(const std::filesystem::path& exchange,
                                           const UserFolders& folders);

}  // namespace tto
