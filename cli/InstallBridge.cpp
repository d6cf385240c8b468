/*
 * Installs the Wine bridge into Velmora's folder. The folder is read either as a Windows path,
 * walked from the prefix's dosdevices drive folder, or as a Unix path whose prefix is the nearest
 * folder above holding system.reg. PrefixBits then picks the 32- or 64-bit bridge. The bridge and
 * the native program are looked for beside the running executable, and only then are the bridge
 * and a path file naming the program written.
 */
#include "cli/InstallBridge.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/FileNames.h"
#include "os/RunningProgram.h"

namespace tto::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNativeProgramName = "TransTarvosOrdalis";
// Prefixes made before Wine wrote the architecture into the registry are 32-bit ones.
constexpr int kUnmarkedPrefixBits = 32;

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// "C:", "C:\Velmora" and "c:/x" count as Windows paths. "C:foo" and "/home" do not, so they go to
// FromUnixPath.
bool IsWindowsPath(std::string_view folder) {
  return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
         folder[1] == ':' && (folder.size() == 2 || folder[2] == '\\' || folder[2] == '/');
}

bool IsPrefix(const fs::path& folder) {
  return IsFile(folder / "system.reg");
}

fs::path PrefixFromEnvironment() {
  // A non-empty WINEPREFIX wins and is made absolute; otherwise the prefix is $HOME/.wine, or
  // ./.wine when HOME is unset.
  if (const char* wine = std::getenv("WINEPREFIX"); wine != nullptr && *wine != '\0') {
    return fs::absolute(wine);
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".wine";
}

struct VelmoraFolder {
  fs::path folder;
  fs::path prefix;
};

// A Windows path of the prefix: its drive's Unix folder, then each name found whatever
// its case, as Windows finds it.
VelmoraFolder FromWindowsPath(const std::string& windowsPath) {
  const fs::path prefix = PrefixFromEnvironment();
  if (!IsPrefix(prefix)) {
    throw RunError("no Wine prefix at " + PathToAnsi(prefix) + " (no system.reg) for " +
                   windowsPath + ": set WINEPREFIX to Velmora's prefix");
  }
  // "C:\Velmora" starts at <prefix>/dosdevices/c:, and its names are walked from there.
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
  fs::path folder = prefix / "dosdevices" / (std::string(1, drive) + ":");
  if (!IsDirectory(folder)) {
    throw RunError("the prefix " + PathToAnsi(prefix) + " has no drive " +
                   std::string(1, static_cast<char>(std::toupper(drive))) + ":");
  }
  std::string_view rest = std::string_view(windowsPath).substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    // Empty names and "." are skipped, so doubled or trailing separators walk the same folders.
    if (name.empty() || name == ".") continue;
    // Each name is converted to program text and matched whatever its case, so "velmora" finds a
    // folder named VELMORA.
    const fs::path found = FindFileIgnoringCase(folder, Utf8ToAnsi(name));
    if (found.empty() || !IsDirectory(found)) {
      throw RunError("no folder " + windowsPath + " in the prefix " + PathToAnsi(prefix) + " (" +
                     PathToAnsi(folder / std::string(name)) + " is missing)");
    }
    folder = found;
  }
  return {folder, prefix};
}

// A Unix path: the prefix is the nearest folder above it that holds system.reg.
VelmoraFolder FromUnixPath(const std::string& unixPath) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(unixPath), error);
  if (error || !IsDirectory(folder)) {
    throw RunError("no folder " + PathToAnsi(unixPath) + ": give Velmora's folder");
  }
  // For example, /home/u/.wine/drive_c/Velmora tests itself, then drive_c, then .wine, which holds
  // system.reg and becomes the prefix. The loop stops at the root, whose relative path is empty.
  for (fs::path above = folder; above.has_relative_path(); above = above.parent_path()) {
    if (IsPrefix(above)) return {folder, above};
  }
  throw RunError(PathToAnsi(folder) +
                 " is not inside a Wine prefix (no system.reg above it): give Velmora's folder "
                 "inside its prefix, or its Windows path (C:\\...) with WINEPREFIX set");
}

// 32 or 64, from the "#arch=" line that Wine writes near the top of system.reg.
int PrefixBits(const fs::path& prefix) {
  // Only the first 4096 bytes are read; a prefix without the marker there counts as 32-bit.
  const std::vector<std::uint8_t> head = files::ReadFileRange(prefix / "system.reg", 0, 4096);
  const std::string text(head.begin(), head.end());
  const std::size_t at = text.find("\n#arch=");
  if (at == std::string::npos) return kUnmarkedPrefixBits;
  // The seven characters of "\n#arch=" are skipped and the next five compared. "win64" gives 64,
  // "win32" gives 32, and anything else stops the install.
  const std::string_view arch = std::string_view(text).substr(at + 7, 5);
  if (arch == "win64") return 64;
  if (arch == "win32") return 32;
  throw RunError("unknown architecture '" + std::string(arch) + "' in " +
                 PathToAnsi(prefix / "system.reg"));
}

fs::path FirstExisting(const std::vector<fs::path>& candidates, const std::string& what) {
  for (const fs::path& candidate : candidates) {
    // The first candidate that is a regular file wins, in the order given, so the installed tree's
    // share folder is tried before the build tree for the bridge.
    if (IsFile(candidate)) return fs::weakly_canonical(candidate);
  }
  std::string looked;
  for (const fs::path& candidate : candidates) looked += "\n  " + PathToAnsi(candidate);
  throw RunError("cannot find " + what + "; looked for" + looked);
}

// Replaces the file named name in folder, whatever the case of an existing one.
void PutFile(const fs::path& folder, const char* name, std::string_view bytes) {
  // An existing file whose name differs only in case is replaced, not joined by a second file. For
  // example, a transtarvosordalis.exe already there is overwritten.
  fs::path target = FindFileIgnoringCase(folder, name);
  if (target.empty()) target = folder / name;
  WriteFileAtomically(target, bytes);
}

}  // namespace

int RunInstallBridge(const std::string& folderText, std::ostream& out, std::ostream& err) {
  try {
    const VelmoraFolder velmora =
        IsWindowsPath(folderText) ? FromWindowsPath(folderText) : FromUnixPath(folderText);
    // Every file is located before anything is written, so a missing prefix, bridge or program
    // leaves Velmora's folder as it was.
    const int bits = PrefixBits(velmora.prefix);

    const fs::path executable = files::RunningExecutable();
    if (executable.empty()) throw RunError("cannot tell where transtarvos itself lies");
    const fs::path here = executable.parent_path();
    const std::string winBits = "win" + std::to_string(bits);
    const fs::path bridge = FirstExisting(
        {here / ".." / "share" / "transtarvosordalis" / "bridge" / winBits / kBridgeFileName,
         here / ".." / "bridge" / winBits / kBridgeFileName},
        "the " + std::to_string(bits) + "-bit bridge");
    const fs::path program =
        FirstExisting({here / kNativeProgramName, here / ".." / "app" / kNativeProgramName},
                      "the window program TransTarvosOrdalis");

    const std::vector<std::uint8_t> bytes =
        files::ReadFileRange(bridge, 0, static_cast<std::size_t>(fs::file_size(bridge)));
    PutFile(velmora.folder, kBridgeFileName,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The path file holds the program's path, made canonical by FirstExisting, followed by a
    // newline.
    PutFile(velmora.folder, kBridgeProgramPathFileName, program.string() + "\n");

    out << "Installed the " << bits << "-bit bridge (the prefix " << velmora.prefix.string()
        << " is " << winBits << ") into " << velmora.folder.string() << ";\n"
        << "Velmora's calls of TransTarvosOrdalis.exe now open " << program.string() << ".\n";
    return 0;
  } catch (const RunError& error) {
    // RunError text is program text and is converted to UTF-8; the system_error text below is
    // printed as it is.
    err << "transtarvos: " << AnsiToUtf8(error.what()) << '\n';
    return 1;
  } catch (const std::system_error& error) {
    // A file that could not be read or written; the text names it.
    err << "transtarvos: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace tto::cli
