#include "os/OutputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "base/RunError.h"
#include "os/FileError.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// The failure's text, or empty when the write succeeded.
std::string FailureOf(const fs::path& target, std::string_view bytes) {
  try {
    WriteOutputFile(target, bytes, "No se puede escribir el informe %s");
  } catch (const RunError& error) {
    return error.what();
  }
  return {};
}

// What cannot take the output is said, naming the path the person gave and the reason;
// nothing is replaced on the way.
TEST(OutputFile, RefusesWhatCannotTakeItNamingThePathAndTheReason) {
  ScratchFolder scratch;
  fs::create_symlink("bucle2", scratch / "bucle1");
  fs::create_symlink("bucle1", scratch / "bucle2");
  fs::create_directory(scratch / "carpeta");
  fs::create_symlink("carpeta", scratch / "a-carpeta");
  struct Case {
    fs::path target;
    int reason;
  };
  const Case cases[] = {
      {scratch / "bucle1", ELOOP},
      {scratch / "a-carpeta", EISDIR},
      {"/dev/full", ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    EXPECT_EQ(FailureOf(c.target, "{}\n"), "No se puede escribir el informe " + c.target.string() +
                                               ": " + files::ReasonForErrorNumber(c.reason));
  }
  EXPECT_TRUE(fs::is_symlink(scratch / "bucle1"));
  EXPECT_TRUE(fs::is_symlink(scratch / "a-carpeta"));
}

// A reader that leaves a pipe early is a write error the program can report, never the
// signal that would end it.
TEST(OutputFile, APipeWhoseReaderLeftIsAnErrorNotTheProgramsEnd) {
  ScratchFolder scratch;
  const fs::path pipe = scratch / "tuberia";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader takes the first byte and leaves; the output is larger than the pipe holds.
  std::thread reader([&] {
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    char first = 0;
    EXPECT_EQ(::read(fd, &first, 1), 1);
    ::close(fd);
  });
  const std::string failure = FailureOf(pipe, std::string(1 << 22, 'x'));
  reader.join();
  EXPECT_EQ(failure, "No se puede escribir el informe " + pipe.string() + ": " +
                         files::ReasonForErrorNumber(EPIPE));
}

}  // namespace
}  // namespace tto
