#include "os/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// TMPDIR names the folder for the scope.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const fs::path& folder) {
    if (const char* value = std::getenv("TMPDIR")) previous_ = value;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (previous_) {
      ::setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
  std::optional<std::string> previous_;
};

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A folder left by a program killed outright is removed by the next one; a folder whose
// program still runs, one a program elsewhere holds (its lock), and anything not made as
// ours stay.
TEST(TemporaryFolder, RemovesWhatKilledProgramsLeftAndNothingElse) {
  ScratchFolder tmp;
  const ScopedTmpdir tmpdir(tmp.path());
  const std::string dead = std::to_string(EndedProcess());
  auto leftover = [&](const std::string& name) {
    fs::create_directory(tmp / name);
    tmp.Write(name + "/ASIGT.DBF", "tabla a medias");
    return tmp / name;
  };
  const fs::path killed = leftover("transtarvos-" + dead + "-123");
  const fs::path running = leftover("transtarvos-" + std::to_string(::getppid()) + "-456");
  const fs::path held = leftover("transtarvos-" + dead + "-789");
  const fs::path other = leftover("transtarvos-" + dead);
  const int holder = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  fs::path made;
  {
    const TemporaryFolder folder;
    made = folder.Path();
    EXPECT_EQ(made.parent_path(), tmp.path());
    EXPECT_EQ(made.filename().string().rfind("transtarvos-" + std::to_string(::getpid()) + "-", 0),
              0u);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
  }
  EXPECT_FALSE(fs::exists(made));
  ::close(holder);
}

}  // namespace
}  // namespace tto
