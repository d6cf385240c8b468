#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tto::testing {

// Another program holding a file open without any lock, as Velmora under Wine holds its
// tables (Windows share modes live in Wine's server, not in the file system): a child
// process opens the file, then waits until the object goes out of scope and kills it.
class HeldOpen {
 public:
  HeldOpen(const std::filesystem::path& file, int flags);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

 private:
  pid_t child_ = -1;
};

}  // namespace tto::testing
