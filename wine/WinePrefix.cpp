/*
 * Recognises Wine prefixes by their drive C:, maps drive letters to Unix folders, and titles
 * prefixes by their maker. It also reads $WINEPREFIX and the default ~/.wine, and reads a prefix's
 * architecture from the start of its system.reg.
 */
#include "wine/WinePrefix.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto {

namespace {

// Prefixes made before Wine wrote the architecture into the registry are 32-bit ones.
constexpr int kUnmarkedPrefixBits = 32;
// Wine writes "#arch=" within the first lines of system.reg.
constexpr std::size_t kRegistryHead = 4096;

// The final return covers a value outside the listed kinds.
const char* MakerName(PrefixKind kind) {
  switch (kind) {
    case PrefixKind::Wine:
      return "Wine";
    case PrefixKind::Bottles:
      return "Bottles";
    case PrefixKind::BottlesFlatpak:
      return "Bottles (Flatpak)";
    case PrefixKind::PlayOnLinux:
      return "PlayOnLinux";
    case PrefixKind::Lutris:
      return "Lutris";
    case PrefixKind::CrossOver:
      return "CrossOver";
  }
  return "Wine";
}

}  // namespace

// For "…/Velmora/" the filename is empty, so the parent's name is used, giving "Bottles
// «Velmora»".
std::string PrefixTitle(const WinePrefix& prefix) {
  std::filesystem::path folder = prefix.folder;
  if (!folder.has_filename()) folder = folder.parent_path();
  return std::string(MakerName(prefix.kind)) + " «"_ansi + PathToAnsi(folder.filename()) + "»"_ansi;
}

// Wine's own dosdevices/c: mapping is checked before drive_c, since it may point elsewhere.
std::filesystem::path DriveC(const std::filesystem::path& prefix) {
  const std::filesystem::path mapped = prefix / "dosdevices" / "c:";
  if (files::FolderExists(mapped)) return mapped;
  const std::filesystem::path own = prefix / "drive_c";
  if (files::FolderExists(own)) return own;
  return {};
}

bool IsWinePrefix(const std::filesystem::path& folder) {
  return !DriveC(folder).empty();
}

// The letter is lower-cased, so 'D' and 'd' give the same drive. C: goes through DriveC to get its
// drive_c fallback; other letters exist only as dosdevices links.
std::filesystem::path PrefixDrive(const std::filesystem::path& prefix, char letter) {
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (drive == 'c') return DriveC(prefix);
  const std::filesystem::path mapped = prefix / "dosdevices" / (std::string(1, drive) + ":");
  return files::FolderExists(mapped) ? mapped : std::filesystem::path();
}

// An empty WINEPREFIX counts as unset.
std::optional<std::filesystem::path> PrefixVariable() {
  const std::optional<std::string> prefix = os::Env::Current().Variable("WINEPREFIX");
  if (!prefix || prefix->empty()) return std::nullopt;
  return std::filesystem::path(*prefix);
}

std::filesystem::path DefaultPrefix(const UserFolders& folders) {
  return folders.home / ".wine";
}

// Only the first 4096 bytes are read.
int PrefixBits(const std::filesystem::path& prefix) {
  const std::filesystem::path registry = prefix / "system.reg";
  if (!files::IsRegularFile(registry)) {
    throw RunError("El prefijo de Wine " + PathToAnsi(prefix) +
                   " no tiene system.reg, que dice su arquitectura: abra Velmora (o "
                   "wineboot) en él una vez y vuelva a intentarlo"_ansi);
  }
  std::vector<std::uint8_t> head;
  try {
    head = files::ReadFileRange(registry, 0, kRegistryHead);
  } catch (const files::FileError& error) {
    throw RunError("No se puede leer " + PathToAnsi(registry) + ": " + files::ReasonText(error));
  }
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  const std::size_t at = text.find("\n#arch=");
  if (at == std::string_view::npos) return kUnmarkedPrefixBits;
  // Skips the 7 characters of "\n#arch=" and takes the next 5. For example, "\n#arch=win64" gives
  // "win64", hence 64. A value cut short by the end of the read falls through to the error.
  const std::string_view arch = text.substr(at + 7, 5);
  if (arch == "win64") return 64;
  if (arch == "win32") return 32;
  throw RunError("Arquitectura desconocida '" + std::string(arch) + "' en " + PathToAnsi(registry));
}

}  // namespace tto
