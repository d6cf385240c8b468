#include "wine/ExchangeMemory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "base/Trim.h"
#include "os/AtomicFile.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto {

namespace {

constexpr std::string_view kGroup = "[ExchangeFolder]";
constexpr std::string_view kKey = "Folder=";
// The file holds one line that matters; a larger one is no file of ours.
constexpr std::size_t kFileLimit = 64 * 1024;

// A file edited on Windows ends its lines with CR LF.
std::string_view WithoutCarriageReturn(std::string_view line) {
  return Trimmed(
      line, [](char c) { return c == '\r'; }, TrimEnds::Trailing);
}

// Why a folder cannot be the exchange folder, or nothing when it can: it must be absolute,
// not the root of the file system (the tables would land among the system's folders), and
// named without control characters (a zero byte cuts a name short in every message and
// system call; a line break would end the line of the file).
std::optional<std::string> WhyUnfit(const std::filesystem::path& folder) {
  const std::string& name = folder.native();
  if (!folder.is_absolute()) return "no es una ruta completa";
  if (folder.relative_path().empty()) return "es la carpeta raíz del sistema"_ansi;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "su nombre lleva un carácter de control o un salto de línea"_ansi;
    }
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path ExchangeMemoryFile(const UserFolders& folders) {
  if (folders.config.empty()) return {};
  return folders.config / "transtarvosordalis" / "exchange.conf";
}

std::optional<std::filesystem::path> RememberedExchange(const UserFolders& folders) {
  const std::filesystem::path file = ExchangeMemoryFile(folders);
  if (file.empty() || !files::IsRegularFile(file)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = files::ReadFileRange(file, 0, kFileLimit);
  } catch (const files::FileError&) {
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool inGroup = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = WithoutCarriageReturn(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.starts_with('[')) {
      inGroup = line == kGroup;
    } else if (inGroup && line.starts_with(kKey)) {
      std::filesystem::path folder(std::string(line.substr(kKey.size())));
      if (!WhyUnfit(folder)) return folder;
    }
  }
  return std::nullopt;
}

void RememberExchange(const UserFolders& folders, const std::filesystem::path& folder) {
  const std::filesystem::path file = ExchangeMemoryFile(folders);
  const char* failure = "No se puede recordar la carpeta de intercambio en %s";
  if (file.empty()) {
    throw RunError(
        "No se puede recordar la carpeta de intercambio: no hay carpeta personal "
        "(HOME) ni XDG_CONFIG_HOME");
  }
  const std::string path = folder.string();
  if (const std::optional<std::string> why = WhyUnfit(folder)) {
    throw RunError("No se puede recordar la carpeta de intercambio " + PathToAnsi(folder) + ": " +
                   *why);
  }
  try {
    files::MakeFolders(file.parent_path());
  } catch (const files::FileError& error) {
    throw RunError("No se puede recordar la carpeta de intercambio en " + PathToAnsi(file) + ": " +
                   files::ReasonText(error));
  }
  WriteFileAtomically(file, std::string(kGroup) + "\n" + std::string(kKey) + path + "\n", failure);
}

}  // namespace tto
