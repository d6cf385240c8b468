#include "os/OpenFiles.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "os/Env.h"
#include "os/FileIo.h"

namespace tto::files {

namespace {

namespace fs = std::filesystem;

using os::FileId;
using os::FileInfo;

// What is at the path, or nothing when it cannot be seen (another user's process, or one
// that has just ended).
std::optional<FileInfo> Look(const fs::path& path, bool followLinks) {
  try {
    return os::Env::Current().Stat(path, followLinks);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::vector<fs::path> Entries(const fs::path& folder) {
  try {
    return os::Env::Current().List(folder);
  } catch (const FileError&) {
    return {};
  }
}

bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process's name as the kernel keeps it (Wine sets it to the Windows program's name).
std::string ProgramName(const fs::path& process) {
  try {
    const std::vector<std::uint8_t> bytes = ReadFileRange(process / "comm", 0, 64);
    std::string name(bytes.begin(), bytes.end());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    return name;
  } catch (...) {
    return {};
  }
}

}  // namespace

std::optional<OpenElsewhere> FindOpenElsewhere(std::span<const fs::path> paths) {
  std::vector<std::pair<FileId, const fs::path*>> wanted;
  for (const fs::path& path : paths) {
    const std::optional<FileInfo> info = Look(path, false);
    if (info && info->type == FileInfo::Type::RegularFile) wanted.push_back({info->id, &path});
  }
  if (wanted.empty()) return std::nullopt;
  std::sort(wanted.begin(), wanted.end());

  const std::string self = std::to_string(::getpid());
  std::optional<OpenElsewhere> found;
  for (const fs::path& process : Entries("/proc")) {
    const std::string pid = process.filename().string();
    if (!IsNumber(pid) || pid == self) continue;
    for (const fs::path& fd : Entries(process / "fd")) {
      const std::optional<FileInfo> info = Look(fd, true);
      if (!info || info->type != FileInfo::Type::RegularFile) continue;
      const FileId id = info->id;
      const auto match =
          std::lower_bound(wanted.begin(), wanted.end(), id,
                           [](const auto& entry, const FileId& key) { return entry.first < key; });
      if (match == wanted.end() || match->first != id) continue;
      // Wine's server holds the files of every Windows program; the program itself, when
      // it shows too, is the better name.
      const std::string program = ProgramName(process);
      if (!found || found->program == "wineserver") found = OpenElsewhere{*match->second, program};
      if (program != "wineserver") return found;
      break;
    }
  }
  return found;
}

}  // namespace tto::files
