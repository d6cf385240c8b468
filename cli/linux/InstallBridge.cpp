/*
 * Installs the Wine bridge program into a chosen folder inside a Wine prefix, together with a
 * newline-ended file naming the native program the bridge should open. The folder comes either as
 * a drive path such as C:\Games, resolved through the prefix in force one name at a time whatever
 * the case, or as a Unix path whose prefix is the nearest enclosing folder that is one. The
 * prefix's bitness picks the win32 or win64 bridge. Both the bridge and the native program are
 * looked for beside the running executable. Any RunError, FileError or system error becomes one
 * line on err and status 1.
 */
#include "cli/InstallBridge.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "wine/BridgeProtocol.h"
#include "wine/UserFolders.h"
#include "wine/WinePrefix.h"

namespace tto::cli {

namespace {

namespace fs = std::filesystem;

using bridge::kBridgeFileName;
using bridge::kNativeProgramName;
using bridge::kProgramPathFileLimit;
using bridge::kProgramPathFileName;

// Only a letter, a colon and then nothing or a slash counts: "C:", "d:\x" and "C:/x" do, while
// "C:x" and "/home/x" go to FromUnixPath.
bool IsWindowsPath(std::string_view folder) {
  return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
         folder[1] == ':' && (folder.size() == 2 || folder[2] == '\\' || folder[2] == '/');
}

// The prefix a Windows path means: the one the person's Wine commands use.
fs::path PrefixInForce() {
  // Made absolute against the current working directory, so a relative prefix value is taken from
  // where the command runs.
  return fs::absolute(PrefixVariable().value_or(DefaultPrefix(UserFolders::Current())));
}

// The resolved folder and the prefix that holds it; RunInstallBridge reads the prefix's bitness.
struct VelmoraFolder {
  fs::path folder;
  fs::path prefix;
};

// A Windows path of the prefix: its drive's Unix folder, then each name found whatever
// its case, as Windows finds it.
VelmoraFolder FromWindowsPath(const std::string& windowsPath) {
  const fs::path prefix = PrefixInForce();
  if (!IsWinePrefix(prefix)) {
    throw RunError("No hay ningún prefijo de Wine en "_ansi + PathToAnsi(prefix) +
                   " (no tiene drive_c ni dosdevices/c:) para " + Utf8ToAnsi(windowsPath) +
                   ": ponga en WINEPREFIX el prefijo de Velmora");
  }
  // An empty result means the prefix has no such drive letter.
  fs::path folder = PrefixDrive(prefix, windowsPath[0]);
  if (folder.empty()) {
    throw RunError("El prefijo " + PathToAnsi(prefix) + " no tiene la unidad " +
                   std::string(1, static_cast<char>(
                                      std::toupper(static_cast<unsigned char>(windowsPath[0])))) +
                   ":");
  }
  // Skips the "X:" and splits on either slash. For "C:\Games//App" the names are "Games", "" and
  // "App"; the empty one is skipped.
  std::string_view rest = std::string_view(windowsPath).substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, separator);
    // With no separator left this is the last name, and the empty rest ends the loop.
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    if (name.empty() || name == ".") continue;
    const fs::path found = FindFileIgnoringCase(folder, Utf8ToAnsi(name));
    // A name that matches a regular file instead of a folder is refused too.
    if (found.empty() || !files::FolderExists(found)) {
      throw RunError("No existe la carpeta " + Utf8ToAnsi(windowsPath) + " en el prefijo " +
                     PathToAnsi(prefix) + " (falta " + PathToAnsi(folder / std::string(name)) +
                     ")");
    }
    // Continues from the name as it is on disk, so the next lookup searches the real folder.
    folder = found;
  }
  return {folder, prefix};
}

// A Unix path: the prefix is the nearest folder above it that is one.
VelmoraFolder FromUnixPath(const std::string& unixPath) {
  std::error_code error;
  // Resolves symlinks and "..", so the upward walk below climbs real parents; the error_code form
  // turns a failure into the RunError below.
  const fs::path folder = fs::weakly_canonical(fs::absolute(unixPath), error);
  if (error || !files::FolderExists(folder)) {
    throw RunError("No existe la carpeta " + PathToAnsi(unixPath) +
                   ": indique la carpeta de Velmora");
  }
  // Starts at the folder itself, which may be the prefix, and stops before the root. For
  // /home/u/.wine/drive_c/Games it tests Games, drive_c, then .wine.
  for (fs::path above = folder; above.has_relative_path(); above = above.parent_path()) {
    if (IsWinePrefix(above)) return {folder, above};
  }
  throw RunError(PathToAnsi(folder) +
                 " no está dentro de un prefijo de Wine (ninguna carpeta por encima tiene "
                 "drive_c ni dosdevices/c:): indique la carpeta de Velmora dentro de su prefijo, "
                 "o su ruta de Windows (C:\\...) con WINEPREFIX puesta"_ansi);
}

// The first regular file in the order given wins, canonicalised so the written path has no "..".
// When none exists, every place looked in is listed.
fs::path FirstExisting(const std::vector<fs::path>& candidates, const std::string& what) {
  for (const fs::path& candidate : candidates) {
    if (files::IsRegularFile(candidate)) return fs::weakly_canonical(candidate);
  }
  std::string looked;
  for (const fs::path& candidate : candidates) looked += "\n  " + PathToAnsi(candidate);
  throw RunError("No se encuentra " + what + "; se ha buscado en:" + looked);
}

// Replaces the file named name in folder, whatever the case of an existing one.
void PutFile(const fs::path& folder, const char* name, std::string_view bytes) {
  // An existing file whose name differs only in case is overwritten instead of being joined by a
  // second copy.
  fs::path target = FindFileIgnoringCase(folder, name);
  if (target.empty()) target = folder / name;
  WriteFileAtomically(target, bytes);
}

}  // namespace

int RunInstallBridge(const std::string& folderText, std::ostream& out, std::ostream& err) {
  try {
    const VelmoraFolder velmora =
        IsWindowsPath(folderText) ? FromWindowsPath(folderText) : FromUnixPath(folderText);
    // 32 or 64, which picks the win32 or win64 bridge folder below.
    const int bits = PrefixBits(velmora.prefix);

    const fs::path executable = os::Env::Current().RunningExecutable();
    if (executable.empty()) {
      throw RunError("No se sabe en qué carpeta está el propio transtarvos"_ansi);
    }
    // Both lookups are relative to the executable's own folder, and each tries two layouts in
    // order.
    const fs::path here = executable.parent_path();
    const std::string winBits = "win" + std::to_string(bits);
    const fs::path bridge = FirstExisting(
        {here / ".." / "share" / "transtarvosordalis" / "bridge" / winBits / kBridgeFileName,
         here / ".." / "bridge" / winBits / kBridgeFileName},
        "el puente de " + std::to_string(bits) + " bits");
    const fs::path program =
        FirstExisting({here / kNativeProgramName, here / ".." / "app" / kNativeProgramName},
                      "la ventana TransTarvosOrdalis");

    // The whole bridge is read in one range. A failing file_size throws a filesystem_error, which
    // the system_error handler reports.
    const std::vector<std::uint8_t> bytes =
        files::ReadFileRange(bridge, 0, static_cast<std::size_t>(fs::file_size(bridge)));
    PutFile(velmora.folder, kBridgeFileName,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The limit includes the newline, so the path may be at most kProgramPathFileLimit - 1 bytes,
    // as the message says.
    const std::string pathLine = program.string() + "\n";
    if (pathLine.size() > kProgramPathFileLimit) {
      throw RunError("La ruta de " + PathToAnsi(program) +
                     " es más larga de lo que lee el puente ("_ansi +
                     std::to_string(kProgramPathFileLimit - 1) + " bytes)");
    }
    PutFile(velmora.folder, kProgramPathFileName, pathLine);

    out << ToTerminalText("Instalado el puente de " + std::to_string(bits) + " bits (el prefijo " +
                          PathToAnsi(velmora.prefix) + " es " + winBits + ") en " +
                          PathToAnsi(velmora.folder) +
                          ";\r\nlas llamadas de Velmora a TransTarvosOrdalis.exe abren ahora " +
                          PathToAnsi(program) + ".")
        << '\n';
    return 0;
  } catch (const RunError& error) {
    err << "transtarvos: " << ToTerminalText(error.what()) << '\n';
    return 1;
  } catch (const files::FileError& error) {
    err << "transtarvos: " << ToTerminalText(files::DescribeFileError(error)) << '\n';
    return 1;
  } catch (const std::system_error& error) {
    // A file that could not be read or written; the system's text names it.
    err << "transtarvos: no se puede instalar el puente: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace tto::cli
