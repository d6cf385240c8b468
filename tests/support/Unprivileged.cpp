/*
 * Forks, and the child drops to nobody when root, runs the check and exits with GoogleTest's
 * failure flag. The parent waits and answers true only for a normal exit with 0.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace tto::testing {

bool PassesAsUnprivilegedUser(const std::function<void()>& check) {
  // Flushing before fork keeps buffered output from being printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::geteuid() == 0) {
      constexpr gid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        std::fprintf(stderr, "cannot drop privileges\n");
        std::_Exit(2);
      }
    }
    check();
    std::fflush(nullptr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tto::testing
