/*
 * Names and makes per-process temporary folders as prefix, process id, dash and tag, and reads the
 * id back from such a name. Make retries on name clashes; OwnerOf parses what Make writes.
 */
#include "os/OwnFolders.h"

#include <charconv>
#include <string>
#include <string_view>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/TemporaryFolder.h"

namespace tto::own_folders {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "transtarvos-";

}  // namespace

fs::path Make(const fs::path& base, std::uint64_t processId) {
  const std::string stem = std::string(kPrefix) + std::to_string(processId) + "-";
  // A clash with an existing folder draws a fresh tag; after the 101st try, or on any other error,
  // FailToMake throws.
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = base / (stem + files::NewTemporaryTag());
    try {
      os::Env::Current().MakeFolder(candidate);
      return candidate;
    } catch (const files::FileError& error) {
      if (error.kind() != os::ErrorKind::Exists || attempt == 100) FailToMake(base, error);
    }
  }
}

std::optional<std::uint64_t> OwnerOf(const fs::path& folder) {
  const std::string name = folder.filename().string();
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const char* const end = name.data() + name.size();
  std::uint64_t id = 0;
  const auto [next, error] = std::from_chars(name.data() + kPrefix.size(), end, id);
  // For "transtarvos-42-7", from_chars reads 42 and stops at '-'; no digits, a zero id, or digits
  // running to the end are rejected.
  if (error != std::errc() || id == 0 || next == end || *next != '-') return std::nullopt;
  return id;
}

void FailToMake(const fs::path& base, const files::FileError& error) {
  throw RunError("No se puede crear una carpeta temporal en " + PathToAnsi(base) + ": " +
                 files::ReasonText(error));
}

}  // namespace tto::own_folders

namespace tto {

// The base comes from the Env, so a test's Env can redirect it.
std::filesystem::path TemporaryFolder::Base() {
  return os::Env::Current().TemporaryFolder();
}

}  // namespace tto
