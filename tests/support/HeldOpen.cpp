/*
 * Keeps a file open in a forked child, which reports over a pipe whether its open succeeded and
 * then pauses until the destructor kills and reaps it.
 */
#include "tests/support/HeldOpen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tto::testing {

HeldOpen::HeldOpen(const std::filesystem::path& file, int flags) {
  int ready[2];
  if (::pipe(ready) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  child_ = ::fork();
  // The child writes 'y' or 'n' and then sleeps. _Exit skips atexit handlers and stdio flushing.
  if (child_ == 0) {
    const int fd = ::open(file.c_str(), flags);
    const char answer = fd >= 0 ? 'y' : 'n';
    (void)::write(ready[1], &answer, 1);
    ::pause();
    std::_Exit(0);
  }
  char answer = 'n';
  if (child_ < 0 || ::read(ready[0], &answer, 1) != 1 || answer != 'y') {
    ADD_FAILURE() << "the child could not open " << file;
  }
  ::close(ready[0]);
  ::close(ready[1]);
}

HeldOpen::~HeldOpen() {
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  ::waitpid(child_, nullptr, 0);
}

}  // namespace tto::testing
