#include "os/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "base/RunError.h"
#include "os/Env.h"
#include "tests/support/PowerCutEnv.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScratchFolder;

std::size_t EntriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, CreatesANewFileWithTheUsualPermissions) {
  ScratchFolder scratch;
  const mode_t mask = umask(022);
  WriteFileAtomically(scratch / "nuevo.txt", std::string("a\0b\r\n", 5));
  umask(mask);
  EXPECT_EQ(ReadFileBytes(scratch / "nuevo.txt"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(fs::status(scratch / "nuevo.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(EntriesIn(scratch.path()), 1u);
}

TEST(AtomicFile, ReplacesAnExistingFileKeepingItsPermissions) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("viejo.txt", "contenido anterior, m\xE1s largo");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
  WriteFileAtomically(file, "nuevo");
  EXPECT_EQ(ReadFileBytes(file), "nuevo");
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
  EXPECT_EQ(EntriesIn(scratch.path()), 1u);
}

// A link in the file's place is replaced, never written through: nothing outside the
// folder changes, whether the link points at a file or nowhere.
TEST(AtomicFile, ReplacesASymbolicLinkNeverItsTarget) {
  for (const bool dangling : {false, true}) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "fuera");
    if (!dangling) scratch.Write("fuera/Velmora.ini", "viejo");
    fs::create_symlink(scratch / "fuera" / "Velmora.ini", scratch / "enlace.ini");
    WriteFileAtomically(scratch / "enlace.ini", "nuevo");
    EXPECT_FALSE(fs::is_symlink(scratch / "enlace.ini"));
    EXPECT_EQ(ReadFileBytes(scratch / "enlace.ini"), "nuevo");
    if (dangling) {
      EXPECT_TRUE(fs::is_empty(scratch / "fuera"));
    } else {
      EXPECT_EQ(ReadFileBytes(scratch / "fuera" / "Velmora.ini"), "viejo");
    }
  }
}

TEST(AtomicFile, FailureThrowsTheGivenTextAndLeavesNothingBehind) {
  ScratchFolder scratch;
  fs::create_directory(scratch / "carpeta");
  // Read-only to everyone, root included (who could write it anyway), as on Windows.
  const fs::path readOnly = scratch.Write("solo-lectura.xml", "anterior");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::pair<fs::path, const char*> cases[] = {{scratch / "carpeta", "es una carpeta"},
                                                    {scratch / "falta" / "x.txt", "no existe"},
                                                    {readOnly, "permiso denegado"}};
  for (const auto& [target, reason] : cases) {
    SCOPED_TRACE(target);
    try {
      WriteFileAtomically(target, "x", "No se puede escribir '%s'");
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(std::string(error.what()),
                "No se puede escribir '" + target.string() + "': " + reason);
    }
  }
  EXPECT_EQ(EntriesIn(scratch.path()), 2u);
  EXPECT_TRUE(fs::is_empty(scratch / "carpeta"));
  EXPECT_EQ(ReadFileBytes(readOnly), "anterior");
}

// Bytes written as they are produced: many buffers' worth, in pieces of every size.
std::string Content(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7919) % 26);
  return bytes;
}

void WriteInPieces(AtomicFileWriter& writer, std::string_view bytes) {
  std::size_t piece = 1;
  while (!bytes.empty()) {
    const std::size_t n = std::min(piece, bytes.size());
    writer.Write(bytes.substr(0, n));
    bytes.remove_prefix(n);
    piece = piece * 3 % 3000001 + 1;  // from single bytes to pieces beyond the buffer
  }
}

// The power goes before each change of the replacement, in turn: the disk then shows the
// old file or the new one, whatever part of the folder's changes it kept; and once the
// replacement has returned, the new one.
TEST(AtomicFile, APowerCutLeavesTheOldFileOrTheNewAndAfterTheWriteTheNew) {
  ScratchFolder scratch;
  const fs::path file = scratch / "ajustes.ini";
  // The old file alone in the folder, then its replacement with the power going at cutAt.
  const auto replace = [&](int cutAt) {
    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove(entry.path());
    scratch.Write("ajustes.ini", "viejo");
    auto power = std::make_unique<testing::PowerCutEnv>(scratch.path(), cutAt);
    os::ScopedEnv scoped(*power);
    try {
      WriteFileAtomically(file, "nuevo");
    } catch (const testing::PowerCutEnv::Cut&) {
    }
    return power;
  };
  const int changes = replace(0)->Changes();
  ASSERT_GE(changes, 5);  // create, write, sync, rename, and the folder's sync
  for (int cutAt = 1; cutAt <= changes + 1; ++cutAt) {
    SCOPED_TRACE(cutAt);
    const auto power = replace(cutAt);
    ASSERT_EQ(power->PowerWentOff(), cutAt <= changes);
    for (const testing::PowerCutEnv::FolderState& state : power->StatesAfterCut()) {
      const auto found = state.find("ajustes.ini");
      ASSERT_NE(found, state.end());
      if (power->PowerWentOff()) {
        EXPECT_TRUE(found->second == "viejo" || found->second == "nuevo") << found->second;
      } else {
        EXPECT_EQ(found->second, "nuevo");
      }
    }
  }
}

TEST(AtomicFileWriter, CommitsExactlyTheBytesWrittenInPieces) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("resultado.xml", "anterior");
  const std::string bytes = Content(5'000'003);
  AtomicFileWriter writer(file);
  WriteInPieces(writer, bytes);
  EXPECT_EQ(ReadFileBytes(file), "anterior") << "nothing replaced before the commit";
  writer.Commit();
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(EntriesIn(scratch.path()), 1u);
}

TEST(AtomicFileWriter, UncommittedWriterLeavesTheTargetAndNoTemporary) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("resultado.xml", "anterior");
  {
    AtomicFileWriter writer(file);
    WriteInPieces(writer, Content(3'000'000));  // the temporary file exists by now
  }
  EXPECT_EQ(ReadFileBytes(file), "anterior");
  EXPECT_EQ(EntriesIn(scratch.path()), 1u);
}

// A write that fails halfway (the file-size limit stands in for a full disk) fails the
// writer at once with the given text; the target stays, the temporary goes.
TEST(AtomicFileWriter, WriteFailingHalfwayIsTheGivenErrorAndLeavesTheTarget) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("resultado.xml", "anterior");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 2'500'000;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string error = "<no error>";
  bool reachedCommit = false;
  try {
    AtomicFileWriter writer(file, "No se puede guardar '%s'");
    WriteInPieces(writer, Content(5'000'000));
    reachedCommit = true;
    writer.Commit();
  } catch (const RunError& e) {
    error = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(reachedCommit) << "the write itself fails, not only the commit";
  EXPECT_EQ(error, "No se puede guardar '" + file.string() + "': el archivo es demasiado grande");
  EXPECT_EQ(ReadFileBytes(file), "anterior");
  EXPECT_EQ(EntriesIn(scratch.path()), 1u);
}

// A writer killed halfway leaves its temporary beside the target. The next writer of the
// same file removes it, and nothing else: not a live writer's temporary, not another
// file's, not a name that only looks like ours.
TEST(AtomicFileWriter, RemovesOnlyWhatAKilledWriterOfTheSameFileLeft) {
  ScratchFolder scratch;
  const fs::path file = scratch / "resultado.xml";
  const fs::path killed = scratch.Write(".resultado.xml.~tto123", "a medias");
  const fs::path other = scratch.Write(".otro.xml.~tto123", "de otro archivo");
  const fs::path lookalike = scratch.Write(".resultado.xml.~ttocopia", "del usuario");

  AtomicFileWriter live(file);
  WriteInPieces(live, Content(2'000'000));  // its temporary exists by now
  EXPECT_FALSE(fs::exists(killed));

  WriteFileAtomically(file, "otra escritura a la vez");
  live.Commit();  // the other writer left its temporary alone
  EXPECT_EQ(ReadFileBytes(file), Content(2'000'000));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(lookalike));
  EXPECT_EQ(EntriesIn(scratch.path()), 3u);
}

}  // namespace
}  // namespace tto
