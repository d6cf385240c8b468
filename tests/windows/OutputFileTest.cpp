#include "os/OutputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/RunError.h"
#include "os/FileError.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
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

// A file is replaced whole, with nothing left beside it; NUL takes the output as it is;
// what cannot take it is said, naming the path and the reason, and nothing changes.
TEST(OutputFile, ReplacesAFileWritesADeviceAndRefusesTheRest) {
  ScratchFolder scratch;
  const fs::path report = scratch.Write("informe.json", "anterior, m\xE1s largo");
  EXPECT_EQ(FailureOf(report, "{}\n"), "");
  EXPECT_EQ(ReadFileBytes(report), "{}\n");
  EXPECT_EQ(FailureOf(scratch / "nuevo.json", "{}"), "");
  EXPECT_EQ(ReadFileBytes(scratch / "nuevo.json"), "{}");
  EXPECT_EQ(FailureOf("NUL", "{}\n"), "");

  fs::create_directory(scratch / "carpeta");
  const fs::path readOnly = scratch.Write("solo-lectura.json", "anterior");
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::remove);
  const std::pair<fs::path, std::string> cases[] = {
      {scratch / "carpeta", "es una carpeta"},
      {scratch / "falta" / "x.json", "no existe"},
      {readOnly, "permiso denegado"},
  };
  for (const auto& [target, reason] : cases) {
    SCOPED_TRACE(target.string());
    EXPECT_EQ(FailureOf(target, "{}\n"),
              "No se puede escribir el informe " + target.string() + ": " + reason);
  }
  EXPECT_EQ(ReadFileBytes(readOnly), "anterior");
  EXPECT_TRUE(fs::is_empty(scratch / "carpeta"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 4);
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace tto
