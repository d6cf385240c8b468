#include "os/OpenFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "os/Env.h"
#include "os/FileNames.h"

namespace tto::files {

namespace {

namespace fs = std::filesystem;

using FileId = std::pair<dev_t, ino_t>;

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
  os::Env& env = os::Env::Current();
  std::vector<std::pair<FileId, const fs::path*>> wanted;
  for (const fs::path& path : paths) {
    struct stat info {};
    if (env.StatPath(path, &info, false) == 0 && S_ISREG(info.st_mode)) {
      wanted.push_back({{info.st_dev, info.st_ino}, &path});
    }
  }
  if (wanted.empty()) return std::nullopt;
  std::sort(wanted.begin(), wanted.end());

  const std::string self = std::to_string(::getpid());
  std::error_code error;
  std::optional<OpenElsewhere> found;
  for (const fs::path& process : env.List("/proc", error)) {
    const std::string pid = process.filename().string();
    if (!IsNumber(pid) || pid == self) continue;
    std::error_code unseen;  // another user's process, or one that has just ended
    for (const fs::path& fd : env.List(process / "fd", unseen)) {
      struct stat info {};
      if (env.StatPath(fd, &info, true) != 0 || !S_ISREG(info.st_mode)) continue;
      const FileId id{info.st_dev, info.st_ino};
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
