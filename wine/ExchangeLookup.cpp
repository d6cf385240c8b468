/*
 * Finds the folder where Velmora's tables are exchanged and describes it for people.
 * LookUpExchange tries its rules in order: the command-line option, $WINEPREFIX, the remembered
 * folder, and finally a search of the known prefixes. HostedExchange instead ends at the default
 * prefix and never searches. DecidedExchange turns a lookup into an ExchangeFolder, or into an
 * undecided one whose message UndecidedText builds from what the search saw. All text is built
 * from lines joined by CR LF.
 */
#include "wine/ExchangeLookup.h"

#include <algorithm>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "core/ExchangeFolder.h"
#include "core/WorkingTables.h"
#include "os/Env.h"
#include "os/Files.h"
#include "wine/ExchangeMemory.h"
#include "winrules/RegionalSettings.h"

namespace tto {

namespace {

constexpr const char* kLineBreak = "\r\n";

// The extension is lower-cased, so "X.DBF" counts too; only regular files count, so a folder named
// "x.dbf" is skipped.
bool IsTableFile(const std::filesystem::path& path) {
  return AnsiLowerCase(path.extension().string()) == ".dbf" && files::IsRegularFile(path);
}

// Takes the latest modification time among the folder's tables, skipping any whose time cannot be
// read. For example, tables written at 100 and 250 give 250. It gives nothing when no table has a
// readable time.
std::optional<std::time_t> NewestTable(const std::filesystem::path& folder) {
  std::optional<std::time_t> newest;
  for (const std::filesystem::path& entry : files::ListFolder(folder)) {
    if (!IsTableFile(entry)) continue;
    const std::optional<std::time_t> written = files::ModificationTime(entry);
    if (written && (!newest || *written > *newest)) newest = written;
  }
  return newest;
}

// Date then time, in the person's regional short-date and long-time formats, separated by one
// blank.
std::string DateText(std::time_t moment) {
  const RegionalSettings& regional = CurrentRegionalSettings();
  const std::tm local = os::LocalTime(moment);
  return FormatDateTime(regional.shortDateFormat, local) + " " +
         FormatDateTime(regional.longTimeFormat, local);
}

// A lookup whose rule names its folder outright, with no search and no forgotten folder.
ExchangeLookup Named(ExchangeRule rule, std::filesystem::path folder) {
  ExchangeLookup lookup;
  lookup.rule = rule;
  lookup.folder = std::move(folder);
  return lookup;
}

// Gives one or two lines: the prefix line only when the folder lies in a prefix, then the rule
// line.
std::string OriginText(const std::optional<WinePrefix>& prefix, ExchangeRule rule) {
  std::string text;
  if (prefix) {
    text +=
        "Prefijo: " + PrefixTitle(*prefix) + " (" + PathToAnsi(prefix->folder) + ")" + kLineBreak;
  }
  return text + "Elegida por: " + RuleText(rule) + kLineBreak;
}

}  // namespace

// Gives ", sin tablas" when NewestTable found no table with a readable time.
std::string CandidateTitle(const ExchangeCandidate& candidate) {
  return PrefixTitle(candidate.prefix) + (candidate.newestTable
                                              ? ", tablas del " + DateText(*candidate.newestTable)
                                              : std::string(", sin tablas"));
}

std::string CandidateText(const ExchangeCandidate& candidate) {
  return CandidateTitle(candidate) + ": " + PathToAnsi(candidate.folder);
}

// Each prefix lands in exactly one list: found when ExchangeOfPrefix finds its ZTEMP, otherwise
// withoutExchange. The prefixes are moved out of the search, which is not used afterwards.
ExchangeSearch SearchExchangeFolders(const UserFolders& folders) {
  PrefixSearch prefixes = FindWinePrefixes(folders);
  ExchangeSearch search;
  search.places = std::move(prefixes.places);
  for (WinePrefix& prefix : prefixes.prefixes) {
    std::filesystem::path exchange = ExchangeOfPrefix(prefix.folder);
    if (exchange.empty()) {
      search.withoutExchange.push_back(std::move(prefix));
    } else {
      const std::optional<std::time_t> newest = NewestTable(exchange);
      search.found.push_back({std::move(prefix), std::move(exchange), newest});
    }
  }
  return search;
}

// An existing ZTEMP in any case wins. Otherwise it gives where ZTEMP would be: under drive C: as
// DriveC finds it, or under dosdevices/c: when the prefix has neither drive. The result is
// therefore never empty.
std::filesystem::path ExchangeInPrefix(const std::filesystem::path& prefix) {
  std::filesystem::path found = ExchangeOfPrefix(prefix);
  if (!found.empty()) return found;
  const std::filesystem::path driveC = DriveC(prefix);
  return (driveC.empty() ? prefix / "dosdevices" / "c:" : driveC) / "ZTEMP";
}

ExchangeLookup LookUpExchange(const std::optional<std::filesystem::path>& option,
                              const UserFolders& folders) {
  // The option and WINEPREFIX name their folder without checking that it exists.
  if (option) return Named(ExchangeRule::Option, *option);
  if (const std::optional<std::filesystem::path> prefix = PrefixVariable()) {
    return Named(ExchangeRule::WinePrefix, ExchangeInPrefix(*prefix));
  }
  ExchangeLookup lookup;
  // A remembered folder is used only while it exists. When it no longer exists, it is kept in
  // forgotten so that UndecidedText can report it.
  if (std::optional<std::filesystem::path> remembered = RememberedExchange(folders)) {
    if (files::FolderExists(*remembered)) return Named(ExchangeRule::Remembered, *remembered);
    // The prefix was removed or renamed since: the search decides again.
    lookup.forgotten = std::move(remembered);
  }
  lookup.rule = ExchangeRule::OnlyOne;
  lookup.search = SearchExchangeFolders(folders);
  // Zero or several candidates leave folder empty, so DecidedExchange reports the lookup as
  // undecided.
  if (lookup.search->found.size() == 1) lookup.folder = lookup.search->found.front().folder;
  return lookup;
}

// Unlike LookUpExchange, this never consults the remembered folder or searches, and it always
// names a folder.
ExchangeLookup HostedExchange(const std::optional<std::filesystem::path>& bridge,
                              const UserFolders& folders) {
  if (bridge) return Named(ExchangeRule::Bridge, *bridge);
  if (const std::optional<std::filesystem::path> prefix = PrefixVariable()) {
    return Named(ExchangeRule::WinePrefix, ExchangeInPrefix(*prefix));
  }
  return Named(ExchangeRule::WineDefault, ExchangeInPrefix(DefaultPrefix(folders)));
}

// Also gives the prefix its maker by matching it against the known prefixes found for these
// folders.
std::string ExchangeOrigin(const std::filesystem::path& folder, ExchangeRule rule,
                           const UserFolders& folders) {
  return OriginText(PrefixOfExchange(folder, folders), rule);
}

std::string ExchangeOrigin(const std::filesystem::path& folder, ExchangeRule rule) {
  return OriginText(PrefixOfExchange(folder), rule);
}

// A trailing separator ("…/ZTEMP/") leaves filename empty, so the parent's name is checked
// instead. Table stems are compared lower-cased against lower-cased kSoluc and kIntakeTables.
bool LooksLikeExchangeFolder(const std::filesystem::path& folder) {
  const std::filesystem::path name =
      folder.has_filename() ? folder.filename() : folder.parent_path().filename();
  if (AnsiLowerCase(name.string()) == "ztemp") return true;
  const auto IsVelmoraTable = [](const std::string& stem) {
    if (stem == AnsiLowerCase(working_tables::kSoluc)) return true;
    return std::any_of(working_tables::kIntakeTables.begin(), working_tables::kIntakeTables.end(),
                       [&](std::string_view table) { return stem == AnsiLowerCase(table); });
  };
  const std::vector<std::filesystem::path> entries = files::ListFolder(folder);
  return std::any_of(entries.begin(), entries.end(), [&](const std::filesystem::path& entry) {
    return AnsiLowerCase(entry.extension().string()) == ".dbf" &&
           IsVelmoraTable(AnsiLowerCase(entry.stem().string()));
  });
}

ExchangeFolder DecidedExchange(const ExchangeLookup& lookup, std::string_view howToChoose) {
  if (lookup.folder) return ExchangeFolder(*lookup.folder, lookup.rule);
  return ExchangeFolder::Undecided(UndecidedText(lookup, howToChoose));
}

// A lookup without a search reads as an empty one: "none found", with no places listed. Exactly
// one candidate also takes the "none found" branch, since only more than one is listed. The
// forgotten folder and howToChoose are appended after either branch; an empty howToChoose adds
// nothing.
std::string UndecidedText(const ExchangeLookup& lookup, std::string_view howToChoose) {
  const ExchangeSearch empty;
  const ExchangeSearch& search = lookup.search ? *lookup.search : empty;
  std::string text;
  if (search.found.size() > 1) {
    text = std::string("Hay varias carpetas de intercambio ") + ExchangeFolder::kWindowsPath +
           ", una en cada prefijo de Wine:";
    for (const ExchangeCandidate& candidate : search.found) {
      text += kLineBreak + ("  " + CandidateText(candidate));
    }
  } else {
    text = std::string("No existe la carpeta de intercambio ") + ExchangeFolder::kWindowsPath +
           " en ningún prefijo de Wine conocido. Se ha buscado en:"_ansi;
    for (const std::string& place : search.places) text += kLineBreak + ("  " + place);
    if (!search.withoutExchange.empty()) {
      text +=
          std::string(kLineBreak) + "Prefijos de Wine sin " + ExchangeFolder::kWindowsPath + ":";
      for (const WinePrefix& prefix : search.withoutExchange) {
        text += kLineBreak + ("  " + PrefixTitle(prefix) + ": " + PathToAnsi(prefix.folder));
      }
    }
  }
  if (lookup.forgotten) {
    text += std::string(kLineBreak) +
            "La carpeta elegida antes ya no existe: " + PathToAnsi(*lookup.forgotten);
  }
  if (!howToChoose.empty()) text += kLineBreak + std::string(howToChoose);
  return text;
}

}  // namespace tto
