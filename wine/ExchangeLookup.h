#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ExchangeFolder.h"
#include "wine/UserFolders.h"
#include "wine/WinePrefixes.h"

namespace tto {

// A known prefix's C:\ZTEMP, with the time of its newest table (Velmora's last work there).
struct ExchangeCandidate {
  WinePrefix prefix;
  std::filesystem::path folder;
  std::optional<std::time_t> newestTable;
};

// "Bottles «Velmora», tablas del 12/12/2026 9:30:00" (or ", sin tablas"), program text.
std::string CandidateTitle(const ExchangeCandidate& candidate);
// The title and the folder: "Bottles «Velmora», tablas del ...: /home/ana/.../ZTEMP".
std::string CandidateText(const ExchangeCandidate& candidate);

// What the search of the known prefixes saw.
struct ExchangeSearch {
  std::vector<std::string> places;          // every place looked in, program text
  std::vector<ExchangeCandidate> found;     // the prefixes that hold C:\ZTEMP
  std::vector<WinePrefix> withoutExchange;  // the prefixes that do not
};
ExchangeSearch SearchExchangeFolders(const UserFolders& folders);

struct ExchangeLookup {
  ExchangeRule rule = ExchangeRule::OnlyOne;
  // The folder the rule names. --exchange, WINEPREFIX and the hosted rules name it whether
  // it exists or not (using it then says it is missing); a search names one only when it
  // found exactly one.
  std::optional<std::filesystem::path> folder;
  // A remembered folder that no longer exists, passed over.
  std::optional<std::filesystem::path> forgotten;
  // What the search saw, when it came to a search.
  std::optional<ExchangeSearch> search;
};

// Stand-alone: the first rule of the order that names a folder, or the search's verdict.
ExchangeLookup LookUpExchange(const std::optional<std::filesystem::path>& option,
                              const UserFolders& folders);

// Hosted: the bridge's folder, else $WINEPREFIX's C:\ZTEMP, else ~/.wine's.
ExchangeLookup HostedExchange(const std::optional<std::filesystem::path>& bridge,
                              const UserFolders& folders);

// The C:\ZTEMP of a prefix, whatever its case, or where it would be when it is missing.
std::filesystem::path ExchangeInPrefix(const std::filesystem::path& prefix);

// Where a decided folder comes from, for people: its prefix when it lies in one, and the
// rule that chose it. Program text, each line ending in CR LF.
std::string ExchangeOrigin(const std::filesystem::path& folder, ExchangeRule rule,
                           const UserFolders& folders);
// The same without the person's folders, searching nothing (hosted mode): the prefix by its
// folder alone.
std::string ExchangeOrigin(const std::filesystem::path& folder, ExchangeRule rule);

// Whether a folder someone picked looks like Velmora's exchange folder: it is called ZTEMP
// (whatever its case) or holds one of Velmora's tables (a working table or SOLUC, .DBF in
// any case). Any other folder would get seven tables written into it unasked.
bool LooksLikeExchangeFolder(const std::filesystem::path& folder);

// The folder the lookup decided, with its rule; when it named none, an undecided folder
// whose error is UndecidedText(lookup, howToChoose).
ExchangeFolder DecidedExchange(const ExchangeLookup& lookup, std::string_view howToChoose);

// A search that named no folder, for people (program text, CR LF breaks): none found,
// with every place looked in; or several, each named. howToChoose ends the text.
std::string UndecidedText(const ExchangeLookup& lookup, std::string_view howToChoose);

}  // namespace tto
