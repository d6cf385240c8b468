#include "wine/WinePrefixes.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "wine/LutrisGames.h"

namespace tto {

namespace {

// A Lutris game file is a few hundred bytes; anything far larger is no game file of its.
constexpr std::size_t kLutrisFileLimit = 1 << 20;

// Lutris keeps its game files in the configuration folder (older versions: the data
// folder); its Flatpak keeps both inside its own sandbox folder.
std::vector<std::filesystem::path> LutrisGameFolders(const UserFolders& folders) {
  std::vector<std::filesystem::path> games;
  if (!folders.config.empty()) games.push_back(folders.config / "lutris" / "games");
  if (!folders.data.empty()) games.push_back(folders.data / "lutris" / "games");
  if (!folders.home.empty()) {
    const std::filesystem::path flatpak = folders.home / ".var/app/net.lutris.Lutris";
    games.push_back(flatpak / "config" / "lutris" / "games");
    games.push_back(flatpak / "data" / "lutris" / "games");
  }
  return games;
}

bool IsYamlFile(const std::filesystem::path& path) {
  const std::string extension = AnsiLowerCase(path.extension().string());
  return (extension == ".yml" || extension == ".yaml") && files::IsRegularFile(path);
}

std::vector<std::string> LutrisFilePrefixes(const std::filesystem::path& file) {
  try {
    const std::vector<std::uint8_t> bytes = files::ReadFileRange(file, 0, kLutrisFileLimit);
    return LutrisPrefixes(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const files::FileError&) {
    // A game file we may not read is another person's business; it names no prefix here.
    return {};
  }
}

// Adds the prefix unless it is one already found (the same folder reached by two roads:
// a Lutris game in a bottle, a link).
class PrefixList {
 public:
  explicit PrefixList(std::vector<WinePrefix>& prefixes) : prefixes_(prefixes) {}
  void Add(PrefixKind kind, const std::filesystem::path& folder) {
    if (!IsWinePrefix(folder)) return;
    const auto identity = files::FileIdentity(folder);
    if (!identity || !seen_.insert(*identity).second) return;
    prefixes_.push_back({kind, folder});
  }

 private:
  std::vector<WinePrefix>& prefixes_;
  std::set<os::FileId> seen_;
};

// A folder whose every subfolder is a prefix, as Bottles, PlayOnLinux and CrossOver keep
// them.
void FindCollection(PrefixKind kind, const std::filesystem::path& root, PrefixSearch& search,
                    PrefixList& list) {
  search.places.push_back(PathToAnsi(root / "*"));
  for (const std::filesystem::path& entry : files::ListFolder(root)) {
    if (files::FolderExists(entry)) list.Add(kind, entry);
  }
}

}  // namespace

std::filesystem::path ExchangeOfPrefix(const std::filesystem::path& prefix) {
  const std::filesystem::path driveC = DriveC(prefix);
  if (driveC.empty()) return {};
  try {
    std::filesystem::path found = FindFileIgnoringCase(driveC, "ZTEMP");
    return !found.empty() && files::FolderExists(found) ? found : std::filesystem::path();
  } catch (const files::FileError&) {
    return {};  // a search: a drive that cannot be read holds no exchange folder
  }
}

PrefixSearch FindWinePrefixes(const UserFolders& folders) {
  PrefixSearch search;
  PrefixList list(search.prefixes);
  const std::filesystem::path& home = folders.home;
  if (!home.empty()) {
    search.places.push_back(PathToAnsi(home / ".wine"));
    list.Add(PrefixKind::Wine, home / ".wine");
  }
  if (!folders.data.empty()) {
    FindCollection(PrefixKind::Bottles, folders.data / "bottles" / "bottles", search, list);
  }
  if (!home.empty()) {
    FindCollection(PrefixKind::BottlesFlatpak,
                   home / ".var/app/com.usebottles.bottles/data/bottles/bottles", search, list);
    FindCollection(PrefixKind::PlayOnLinux, home / ".PlayOnLinux" / "wineprefix", search, list);
  }
  for (const std::filesystem::path& games : LutrisGameFolders(folders)) {
    search.places.push_back(PathToAnsi(games / "*.yml"));
    for (const std::filesystem::path& file : files::ListFolder(games)) {
      if (!IsYamlFile(file)) continue;
      for (const std::string& prefix : LutrisFilePrefixes(file)) {
        const std::filesystem::path folder = folders.Expand(prefix);
        if (folder.is_absolute()) list.Add(PrefixKind::Lutris, folder);
      }
    }
  }
  if (!home.empty()) FindCollection(PrefixKind::CrossOver, home / ".cxoffice", search, list);
  return search;
}

std::optional<WinePrefix> PrefixOfExchange(const std::filesystem::path& exchange) {
  std::filesystem::path drive =
      exchange.has_filename() ? exchange.parent_path() : exchange.parent_path().parent_path();
  if (drive.filename() == "drive_c") return WinePrefix{PrefixKind::Wine, drive.parent_path()};
  if (drive.filename() == "c:" && drive.parent_path().filename() == "dosdevices") {
    return WinePrefix{PrefixKind::Wine, drive.parent_path().parent_path()};
  }
  return std::nullopt;
}

std::optional<WinePrefix> PrefixOfExchange(const std::filesystem::path& exchange,
                                           const UserFolders& folders) {
  std::optional<WinePrefix> prefix = PrefixOfExchange(exchange);
  if (!prefix) return std::nullopt;
  const auto identity = files::FileIdentity(prefix->folder);
  if (identity) {
    for (const WinePrefix& known : FindWinePrefixes(folders).prefixes) {
      if (files::FileIdentity(known.folder) == identity) {
        prefix->kind = known.kind;
        break;
      }
    }
  }
  return prefix;
}

}  // namespace tto
