/*
 * Chooses where the program keeps what it remembers about each exchange folder. ProgramStateFolder
 * picks the base folder by platform. ResolvedExchange turns an exchange path into one canonical
 * form. ExchangeStateFolder hashes that form into the name of a subfolder. Callers resolve the
 * exchange first, so two spellings of one folder share one key.
 */
#include "core/StateFolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "base/AnsiText.h"
#include "base/StableHash.h"
#include "core/BaseFolders.h"
#include "os/Env.h"
#include "os/System.h"

namespace tto {

std::filesystem::path ProgramStateFolder() {
  if constexpr (os::kWindows) {
    const std::optional<std::string> local = os::Env::Current().Variable("LOCALAPPDATA");
    // An unset or empty LOCALAPPDATA gives an empty path, which ExchangeStateFolder passes on as
    // "no state folder".
    if (!local || local->empty()) return {};
    return PathFromUtf8(*local) / "TransTarvosOrdalis";
  }
  const std::filesystem::path state = BaseFolder("XDG_STATE_HOME", ".local/state");
  if (state.empty()) return {};
  return state / "transtarvosordalis";
}

const char* NoStateFolderText() {
  if constexpr (os::kWindows) return "no hay carpeta LOCALAPPDATA donde guardarlo";
  return "no hay carpeta personal (HOME) ni XDG_STATE_HOME donde guardarlo";
}

std::filesystem::path ResolvedExchange(const std::filesystem::path& exchange) {
  std::filesystem::path resolved = os::Env::Current().RealPath(exchange);
  // When RealPath gives nothing, the path is made absolute without resolving links. If even that
  // fails, the path as written is only normalized.
  if (!resolved.empty()) return resolved;
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(exchange, ignored);
  return (absolute.empty() ? exchange : absolute).lexically_normal();
}

std::filesystem::path ExchangeStateFolder(const std::filesystem::path& resolvedExchange) {
  const std::filesystem::path state = ProgramStateFolder();
  if (state.empty()) return {};
  // The key comes from the UTF-8 bytes of the resolved path, so paths that still differ after
  // resolving get different folders.
  return state / HashHex(StableHash(PathToUtf8(resolvedExchange)));
}

}  // namespace tto
