#include "core/StateFolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "base/AnsiText.h"
#include "core/BaseFolders.h"
#include "os/Env.h"
#include "os/System.h"

namespace tto {

namespace {

// FNV-1a: a hash that is the same on every machine and in every build, so a key written by
// one version of the program is found by the next.
std::uint64_t StableHash(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string Hex16(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace

std::filesystem::path ProgramStateFolder() {
  if constexpr (os::kWindows) {
    const std::optional<std::string> local = os::Env::Current().Variable("LOCALAPPDATA");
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
  if (!resolved.empty()) return resolved;
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(exchange, ignored);
  return (absolute.empty() ? exchange : absolute).lexically_normal();
}

std::filesystem::path ExchangeStateFolder(const std::filesystem::path& resolvedExchange) {
  const std::filesystem::path state = ProgramStateFolder();
  if (state.empty()) return {};
  return state / Hex16(StableHash(PathToUtf8(resolvedExchange)));
}

}  // namespace tto
