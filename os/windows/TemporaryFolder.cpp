#include "os/TemporaryFolder.h"

#include <optional>
#include <string>
#include <system_error>

#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"
#include "os/OwnFolders.h"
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
      const std::optional<std::uint64_t> owner = own_folders::OwnerOf(entry);
      if (!owner || *owner == ::GetCurrentProcessId() || IsRunning(static_cast<DWORD>(*owner))) {
        continue;
      }
      const std::optional<os::FileInfo> info = env.Stat(entry, false);
      if (!info || info->type != os::FileInfo::Type::Folder) continue;
      if (env.LockFolder(entry) == nullptr) continue;  // released before the removal
      std::error_code ignored;
      fs::remove_all(entry, ignored);
    }
  } catch (...) {
  }
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  os::Env& env = os::Env::Current();
  const fs::path base = Base();
  RemoveLeftovers(base);
  path_ = own_folders::Make(base, ::GetCurrentProcessId());
  held_ = std::make_unique<Held>();
  try {
    held_->lock = env.LockFolder(path_);
  } catch (const files::FileError& error) {
    std::error_code ignored;
    fs::remove(path_, ignored);
    own_folders::FailToMake(base, error);
  }
}

TemporaryFolder::~TemporaryFolder() {
  held_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tto
