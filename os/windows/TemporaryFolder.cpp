#include "os/TemporaryFolder.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"
#include "os/windows/WideText.h"
#include "os/windows/Win32.h"

// Windows has no signals that end a program in the middle of a run: a console's Ctrl+C
// or its closing, and the end of a session, end the process from a thread of their own.
// What a killed program leaves, its lock file gone with it, the next TemporaryFolder
// removes.

namespace tto {

// The folder's lock (os::Env::LockFolder: a lock file inside it, held unshared and gone
// with the process however it ends).
struct TemporaryFolder::Held {
  std::unique_ptr<os::Lock> lock;
};

namespace {

namespace fs = std::filesystem;

// "transtarvos-" + process id + "-" + a tag of digits.
constexpr std::wstring_view kPrefix = L"transtarvos-";

// The process id a folder's name carries; nothing for a name not made as ours.
std::optional<DWORD> OwnerOf(std::wstring_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const std::string digits = os::windows::Utf8Of(name);
  DWORD pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || pid == 0 || end == digits.data() + digits.size() || *end != '-') {
    return std::nullopt;
  }
  return pid;
}

bool IsRunning(DWORD pid) {
  const os::windows::Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // A process of another user is there, though it may not be looked at.
  if (!process.valid()) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD status = 0;
  return !::GetExitCodeProcess(process.get(), &status) || status == STILL_ACTIVE;
}

// Removes the folders that programs killed outright left: ours by name, their program
// gone, and nobody holding their lock. Anything doubtful stays; a failure never stops
// the new folder.
void RemoveLeftovers(const fs::path& base) noexcept {
  try {
    os::Env& env = os::Env::Current();
    for (const fs::path& entry : files::ListFolder(base)) {
      const std::optional<DWORD> owner = OwnerOf(entry.filename().native());
      if (!owner || *owner == ::GetCurrentProcessId() || IsRunning(*owner)) continue;
      const std::optional<os::FileInfo> info = env.Stat(entry, false);
      if (!info || info->type != os::FileInfo::Type::Folder) continue;
      if (env.LockFolder(entry) == nullptr) continue;  // released before the removal
      std::error_code ignored;
      fs::remove_all(entry, ignored);
    }
  } catch (...) {
  }
}

[[noreturn]] void Fail(const fs::path& base, const files::FileError& error) {
  throw RunError("No se puede crear una carpeta temporal en " + PathToAnsi(base) + ": " +
                 files::ReasonText(error));
}

}  // namespace

fs::path TemporaryFolder::Base() {
  return os::Env::Current().TemporaryFolder();
}

TemporaryFolder::TemporaryFolder() {
  os::Env& env = os::Env::Current();
  const fs::path base = Base();
  RemoveLeftovers(base);
  const std::wstring stem = std::wstring(kPrefix) + std::to_wstring(::GetCurrentProcessId()) + L"-";
  for (int attempt = 0; path_.empty(); ++attempt) {
    const fs::path candidate = base / (stem + fs::path(files::NewTemporaryTag()).native());
    try {
      env.MakeFolder(candidate);
      path_ = candidate;
    } catch (const files::FileError& error) {
      if (error.kind() != os::ErrorKind::Exists || attempt == 100) Fail(base, error);
    }
  }
  held_ = std::make_unique<Held>();
  try {
    held_->lock = env.LockFolder(path_);
  } catch (const files::FileError& error) {
    std::error_code ignored;
    fs::remove(path_, ignored);
    Fail(base, error);
  }
}

TemporaryFolder::~TemporaryFolder() {
  held_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tto
