#include "os/posix/FolderRemovedOnSignal.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

// The handler runs in the middle of whatever the program was doing, so it may only make
// system calls that are safe there: it lists the folder with getdents64 on the descriptor
// held open for it, and removes with unlinkat and rmdir. No allocation, no lock, no Env.

namespace tto {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

char folderPath[PATH_MAX];
int folderFd = -1;
volatile sig_atomic_t armed = 0;
struct sigaction previous[std::size(kSignals)];
bool replaced[std::size(kSignals)];
bool inUse = false;

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what the folder holds, listing it again until a pass finds nothing: removing
// entries while listing may skip some. Then the folder itself.
void EmptyAndRemove() {
  alignas(dirent64) char buffer[4096];
  for (int pass = 0; pass < 16; ++pass) {
    if (::lseek(folderFd, 0, SEEK_SET) != 0) break;
    bool removed = false;
    for (;;) {
      const long length = ::syscall(SYS_getdents64, folderFd, buffer, sizeof buffer);
      if (length <= 0) break;
      for (long at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (IsDotName(entry->d_name)) continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0 ||
            ::unlinkat(folderFd, entry->d_name, AT_REMOVEDIR) == 0) {
          removed = true;
        }
      }
    }
    if (!removed) break;
  }
  ::rmdir(folderPath);
}

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (armed != 0) {
    armed = 0;
    EmptyAndRemove();
  }
  // SA_RESETHAND put the signal's own action back; raised again, it ends the program as
  // it would have done, once this handler returns.
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

FolderRemovedOnSignal::FolderRemovedOnSignal(const std::filesystem::path& folder,
                                             int folderFdToRemove) {
  const std::string& text = folder.native();
  if (inUse || text.size() >= sizeof folderPath) return;
  inUse = watching_ = true;
  std::memcpy(folderPath, text.c_str(), text.size() + 1);
  folderFd = folderFdToRemove;
  armed = 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    replaced[i] = false;
    if (::sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    if (previous[i].sa_handler != SIG_DFL || (previous[i].sa_flags & SA_SIGINFO) != 0) continue;
    replaced[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

FolderRemovedOnSignal::~FolderRemovedOnSignal() {
  if (!watching_) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (replaced[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
  }
  armed = 0;
  folderFd = -1;
  inUse = false;
}

}  // namespace tto
