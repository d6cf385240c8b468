#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wine/UserFolders.h"
#include "wine/WinePrefix.h"

namespace tto {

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
// The same by the folder's place alone, searching nothing (hosted mode): always plain Wine.
std::optional<WinePrefix> PrefixOfExchange(const std::filesystem::path& exchange);

}  // namespace tto
