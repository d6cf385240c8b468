// What every implementation of the OS seam promises, checked against the system's own
// (os::Env::Default). Nothing here is particular to one system, so the same tests hold a
// Windows implementation to the same contract.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/Env.h"
#include "tests/os/SymbolicLinks.h"
#include "tests/support/ScratchFolder.h"

namespace tto::os {
namespace {

namespace fs = std::filesystem;
using testing::IsSymbolicLink;
using testing::MakeSymbolicLink;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Views the text's characters as unsigned bytes without copying, so the span is only good while
// the text lives; every call here passes a literal.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Sizes the buffer from the file's current size, then shrinks it to the count ReadAt returns. With
// a nonzero offset, fewer bytes than the size remain, and the resize trims the rest.
std::string ReadAll(File& file, std::uint64_t offset = 0) {
  std::string text(file.Info().size, '\0');
  text.resize(file.ReadAt(offset, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}));
  return text;
}

// The kind of the FileError a call throws; Other when it throws none.
ErrorKind KindThrownBy(const std::function<void()>& call) {
  // Only a FileError is caught; any other exception escapes and fails the test. The Other returned
  // after ADD_FAILURE matches none of the kinds these tests expect.
  try {
    call();
  } catch (const files::FileError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no FileError";
  return ErrorKind::Other;
}

// Every test runs against the process's default Env, so the contract is checked on the real
// system.
Env& System() {
  return Env::Default();
}

TEST(EnvContract, OpeningCreatesOrRefusesAsAskedAndNamesTheKind) {
  ScratchFolder scratch;
  scratch.Write("hay.txt", "x");
  struct Case {
    const char* name;
    OpenFor::Create create;
    ErrorKind expected;  // Other: opens
  };
  // Each case gives a name under the scratch folder, the creation mode and the expected kind. The
  // last case goes through the regular file hay.txt as if it were a folder.
  const Case cases[] = {
      {"hay.txt", OpenFor::Create::Existing, ErrorKind::Other},
      {"no-hay.txt", OpenFor::Create::Existing, ErrorKind::NotFound},
      {"hay.txt", OpenFor::Create::New, ErrorKind::Exists},
      {"nuevo.txt", OpenFor::Create::New, ErrorKind::Other},
      {"otro.txt", OpenFor::Create::IfMissing, ErrorKind::Other},
      {"hay.txt/dentro", OpenFor::Create::IfMissing, ErrorKind::NotAFolder},
  };
  for (const Case& c : cases) {
    // Names the failing case in any message from this iteration.
    SCOPED_TRACE(c.name);
    const OpenFor how{.create = c.create, .access = OpenFor::Access::ReadWrite};
    if (c.expected == ErrorKind::Other) {
      EXPECT_NE(System().Open(scratch / c.name, how), nullptr);
      EXPECT_TRUE(fs::is_regular_file(scratch / c.name));
    } else {
      // On refusal the error must carry the kind, the Open operation and exactly the path that was
      // asked for.
      try {
        System().Open(scratch / c.name, how);
        ADD_FAILURE() << "opened";
      } catch (const files::FileError& error) {
        EXPECT_EQ(error.kind(), c.expected);
        EXPECT_EQ(error.operation(), files::Operation::Open);
        EXPECT_EQ(error.path(), scratch / c.name);
      }
    }
  }
}

TEST(EnvContract, AFileIsReadAndWrittenAtItsPositionOrAtAnOffsetIndependently) {
  ScratchFolder scratch;
  const std::unique_ptr<File> file = System().Open(
      scratch / "datos", {.create = OpenFor::Create::New, .access = OpenFor::Access::ReadWrite});
  file->Write(Bytes("abcdef"));
  // After "abcdef" the position is 6. WriteAt makes "abXYef" and the position stays at 6, so "gh"
  // is appended, giving "abXYefgh" of size 8.
  file->WriteAt(2, Bytes("XY"));  // leaves the position at the end
  file->Write(Bytes("gh"));
  EXPECT_EQ(ReadAll(*file), "abXYefgh");
  EXPECT_EQ(file->Info().size, 8u);
  EXPECT_EQ(file->Info().type, FileInfo::Type::RegularFile);
  std::uint8_t tail[16];
  // A 16-byte buffer at offset 6 gets 2 bytes, "gh": a short count means the end of the file was
  // reached.
  EXPECT_EQ(file->ReadAt(6, tail), 2u);  // fewer only at the end
  file->Truncate(3);
  file->Sync();
  EXPECT_EQ(ReadAll(*file), "abX");
  file->Close();
  file->Close();  // a second close does nothing
  // Reading through std::filesystem rather than the Env shows that the truncated content reached
  // the disk.
  EXPECT_EQ(ReadFileBytes(scratch / "datos"), "abX");

  // With default options the three-byte file opens for reading. Read advances a position, giving
  // 2, then 1, then 0 at the end.
  const std::unique_ptr<File> reading = System().Open(scratch / "datos", {});
  std::uint8_t head[2];
  EXPECT_EQ(reading->Read(head), 2u);
  EXPECT_EQ(reading->Read(head), 1u);
  EXPECT_EQ(reading->Read(head), 0u);
}

TEST(EnvContract, ALockKeepsEveryOtherOpenerOutUntilItsFileCloses) {
  ScratchFolder scratch;
  const fs::path path = scratch.Write("tabla.dbf", "x");
  // The exclusive lock is asked for with ReadWrite access, the shared one with the default access.
  const OpenFor exclusive{.access = OpenFor::Access::ReadWrite,
                          .lock = OpenFor::Locking::Exclusive};
  const OpenFor shared{.lock = OpenFor::Locking::Shared};
  // IsHeld is checked before, during and after the locked opens, so release on destruction is part
  // of the contract.
  EXPECT_FALSE(System().IsHeld(path));
  {
    const std::unique_ptr<File> held = System().Open(path, exclusive);
    EXPECT_TRUE(System().IsHeld(path));
    EXPECT_EQ(KindThrownBy([&] { System().Open(path, exclusive); }), ErrorKind::InUse);
    EXPECT_EQ(KindThrownBy([&] { System().Open(path, shared); }), ErrorKind::InUse);
    // A lock refuses only other lockers; a plain open still succeeds while the exclusive lock is
    // held.
    EXPECT_NE(System().Open(path, {}), nullptr);  // opening without a lock is not refused
  }
  // Leaving the block destroyed held, and that alone released the lock.
  EXPECT_FALSE(System().IsHeld(path));
  {
    const std::unique_ptr<File> reader = System().Open(path, shared);
    EXPECT_NE(System().Open(path, shared), nullptr);  // readers share
    EXPECT_EQ(KindThrownBy([&] { System().Open(path, exclusive); }), ErrorKind::InUse);
  }
  // Once both readers are gone, an exclusive lock is granted again.
  EXPECT_NE(System().Open(path, exclusive), nullptr);
}

TEST(EnvContract, ALinkIsSeenAsALinkAndNeverOpenedWhereLinksAreRefused) {
  ScratchFolder scratch;
  const fs::path target = scratch.Write("destino.txt", "fuera");
  // MakeSymbolicLink answers false only under Wine, so only the link checks are skipped there; the
  // checks after the block run everywhere.
  if (MakeSymbolicLink(target, scratch / "enlace")) {
    // The second argument says whether to follow a link: false describes the link itself, true
    // describes what it names.
    const std::optional<FileInfo> link = System().Stat(scratch / "enlace", false);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->type, FileInfo::Type::Link);
    EXPECT_EQ(System().Stat(scratch / "enlace", true)->type, FileInfo::Type::RegularFile);
    // The id identifies the file, so the followed link and the target share one and differ from
    // the folder.
    EXPECT_EQ(System().Stat(scratch / "enlace", true)->id, System().Stat(target, true)->id);
    EXPECT_NE(System().Stat(scratch / "enlace", true)->id, System().Stat(scratch.path(), true)->id);
    EXPECT_EQ(System().ReadLink(scratch / "enlace"), target);
    // With default options a link is refused with IsLink even for ReadWrite access; clearing
    // refuseLinks lets it open.
    EXPECT_EQ(KindThrownBy([&] {
                System().Open(scratch / "enlace", {.access = OpenFor::Access::ReadWrite});
              }),
              ErrorKind::IsLink);
    EXPECT_NE(System().Open(scratch / "enlace", {.refuseLinks = false}), nullptr);
  }
  EXPECT_NE(System().Stat(target, false)->id, System().Stat(scratch.path(), false)->id);
  EXPECT_EQ(System().Stat(target, false)->type, FileInfo::Type::RegularFile);
  EXPECT_FALSE(System().Stat(scratch / "nada", false));
  // A path that passes through a regular file answers no information rather than throwing.
  EXPECT_FALSE(System().Stat(target / "dentro", true));  // a file on the way: nothing there
  EXPECT_EQ(System().Stat(scratch.path(), true)->type, FileInfo::Type::Folder);
}

TEST(EnvContract, ReplaceTakesTheNameInOneStepKeepingTheOldFileWhenAsked) {
  ScratchFolder scratch;
  const fs::path target = scratch.Write("tabla.mdx", "viejo");
  scratch.Write("nuevo.tmp", "nuevo");
  const fs::path kept = scratch / "tabla.mdx.kept";
  // The source takes the target's name, the old target moves to kept, and the source name
  // disappears.
  System().Replace(scratch / "nuevo.tmp", target, &kept);
  EXPECT_EQ(ReadFileBytes(target), "nuevo");
  EXPECT_EQ(ReadFileBytes(kept), "viejo");
  EXPECT_FALSE(fs::exists(scratch / "nuevo.tmp"));

  // Without an old file there is nothing to keep.
  scratch.Write("otro.tmp", "otro");
  // The target does not exist, yet passing a kept path is still accepted and the replacement
  // happens.
  System().Replace(scratch / "otro.tmp", scratch / "nueva.mdx", &kept);
  EXPECT_EQ(ReadFileBytes(scratch / "nueva.mdx"), "otro");

  // A link in the target's place is replaced; the file it named stays as it was.
  const fs::path outside = scratch.Write("fuera.txt", "fuera");
  if (MakeSymbolicLink(outside, scratch / "enlace")) {
    scratch.Write("tercero.tmp", "tercero");
    // The link itself becomes a regular file holding the new bytes; the file it named keeps
    // "fuera".
    System().Replace(scratch / "tercero.tmp", scratch / "enlace");
    EXPECT_FALSE(IsSymbolicLink(scratch / "enlace"));
    EXPECT_EQ(ReadFileBytes(scratch / "enlace"), "tercero");
    EXPECT_EQ(ReadFileBytes(outside), "fuera");
  }

  // A failed replacement changes nothing.
  EXPECT_EQ(KindThrownBy([&] { System().Replace(scratch / "no-hay", target, &kept); }),
            ErrorKind::NotFound);
  // The missing source causes NotFound, and the target still holds "nuevo" from the first
  // replacement.
  EXPECT_EQ(ReadFileBytes(target), "nuevo");
}

TEST(EnvContract, RemoveTakesAwayANameAndNeverWhatALinkNames) {
  ScratchFolder scratch;
  const fs::path target = scratch.Write("destino.txt", "x");
  if (MakeSymbolicLink(target, scratch / "enlace")) {
    // Removing a link takes only the link; its target must survive.
    System().Remove(scratch / "enlace");
    EXPECT_FALSE(IsSymbolicLink(scratch / "enlace"));
    EXPECT_TRUE(fs::exists(target));
  }
  System().Remove(target);
  EXPECT_FALSE(fs::exists(target));
  // A second removal of the same name reports NotFound instead of succeeding silently.
  EXPECT_EQ(KindThrownBy([&] { System().Remove(target); }), ErrorKind::NotFound);
}

TEST(EnvContract, FoldersAreMadeListedSyncedAndLockedByOneHolderAtATime) {
  ScratchFolder scratch;
  System().MakeFolder(scratch / "sub");
  // Making a folder that already exists is an error of kind Exists.
  EXPECT_EQ(KindThrownBy([&] { System().MakeFolder(scratch / "sub"); }), ErrorKind::Exists);
  scratch.Write("a.txt", "a");
  std::vector<fs::path> entries = System().List(scratch.path());
  // List promises no order, so the entries are sorted before comparing; they come back as full
  // paths, not bare names.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<fs::path>{scratch / "a.txt", scratch / "sub"}));
  EXPECT_EQ(KindThrownBy([&] { System().List(scratch / "no-hay"); }), ErrorKind::NotFound);
  // SyncFolder is only required not to throw.
  System().SyncFolder(scratch.path());

  // A second LockFolder on a held folder answers nullptr rather than throwing; resetting the first
  // lock frees the folder.
  std::unique_ptr<Lock> first = System().LockFolder(scratch / "sub");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(System().LockFolder(scratch / "sub"), nullptr);
  first.reset();
  EXPECT_NE(System().LockFolder(scratch / "sub"), nullptr);
}

TEST(EnvContract, TheClockTheVariablesAndThePlacesOfTheRunningProgram) {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // Now is in seconds since the epoch, as time_t is; up to 5 seconds of difference from the system
  // clock is accepted.
  EXPECT_LE(std::abs(System().Now() - now), 5);
  EXPECT_TRUE(System().Variable("PATH"));
  EXPECT_FALSE(System().Variable("TTO_A_VARIABLE_NOBODY_SETS"));
  EXPECT_EQ(System().Stat(System().TemporaryFolder(), true)->type, FileInfo::Type::Folder);
  const fs::path program = System().RunningExecutable();
  // rfind at position 0 is a prefix test: the running program's file name must start with
  // "test_os".
  EXPECT_EQ(program.filename().string().rfind("test_os", 0), 0u) << program;
  EXPECT_EQ(System().Stat(program, true)->type, FileInfo::Type::RegularFile);
}

}  // namespace
}  // namespace tto::os
