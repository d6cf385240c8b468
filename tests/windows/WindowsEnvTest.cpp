// What the Env does on Windows beyond the contract every system meets: the share modes of
// other programs (Velmora keeps its tables open with its own), the replacement of a table
// whose old file is still held, UTF-16 names, Windows' error numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"
#include "os/LockedFile.h"
#include "os/windows/Win32.h"
#include "tests/support/ScratchFolder.h"

namespace tto::os {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScratchFolder;

Env& System() {
  return Env::Default();
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The error a call throws; a FileError of kind Other naming nothing when it throws none.
files::FileError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const files::FileError& error) {
    return error;
  }
  ADD_FAILURE() << "no FileError";
  return files::FileError(ErrorKind::Other, files::Operation::Open, {});
}

// Another program with the file open as Windows programs open theirs: sharing only what
// share allows (Velmora's tables: reading, never removing).
class HeldElsewhere {
 public:
  HeldElsewhere(const fs::path& path, DWORD share)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {
    EXPECT_TRUE(handle_.valid()) << path;
  }

 private:
  windows::Handle handle_;
};

TEST(WindowsEnv, AFileAnotherProgramHoldsIsInUseForEveryLockAndRemoval) {
  ScratchFolder scratch;
  const fs::path table = scratch.Write("PROFT.DBF", "tabla");
  const HeldElsewhere velmora(table, FILE_SHARE_READ);
  EXPECT_TRUE(System().IsHeld(table));
  // The table store's own opening: refused as a lock taken by another, never an error.
  EXPECT_FALSE(files::LockedFile::TryOpen(table, files::LockedFile::Mode::OpenExisting));
  const files::FileError removal = ErrorOf([&] { System().Remove(table); });
  EXPECT_EQ(removal.kind(), ErrorKind::InUse);
  EXPECT_EQ(removal.operation(), files::Operation::Delete);
  EXPECT_FALSE(files::DeleteUnlessHeld(table));
  // Replacing it fails, and changes nothing.
  const fs::path replacement = scratch.Write("nuevo.tmp", "nueva");
  EXPECT_EQ(ErrorOf([&] { System().Replace(replacement, table); }).kind(), ErrorKind::InUse);
  EXPECT_EQ(ReadFileBytes(table), "tabla");
  EXPECT_EQ(ReadFileBytes(replacement), "nueva");
}

// The tables are put in place while the store still holds their old files and the new
// ones (an exclusive lock shares removal for that), and a table is deleted under its own
// lock.
TEST(WindowsEnv, TheHolderOfALockReplacesAndRemovesItsOwnFiles) {
  ScratchFolder scratch;
  const fs::path table = scratch.Write("ASIGT.DBF", "viejo");
  const fs::path index = scratch.Write("ASIGT.MDX", "indice viejo");
  const OpenFor locked{.access = OpenFor::Access::ReadWrite, .lock = OpenFor::Locking::Exclusive};
  for (const bool keepOld : {false, true}) {
    SCOPED_TRACE(keepOld);
    const fs::path target = keepOld ? index : table;
    const fs::path kept = scratch / "ASIGT.MDX.kept";
    const std::unique_ptr<File> old = System().Open(target, locked);
    const std::unique_ptr<File> created =
        System().Open(scratch / "nuevo.tmp", {.create = OpenFor::Create::New,
                                              .access = OpenFor::Access::ReadWrite,
                                              .lock = OpenFor::Locking::Exclusive});
    created->Write(Bytes("nuevo"));
    System().Replace(scratch / "nuevo.tmp", target, keepOld ? &kept : nullptr);
    EXPECT_EQ(ReadFileBytes(target), "nuevo");
    if (keepOld) {
      EXPECT_EQ(ReadFileBytes(kept), "indice viejo");
    }
    std::uint8_t first[5];
    EXPECT_EQ(old->ReadAt(0, first), 5u) << "the old file stays readable through its holder";
    EXPECT_EQ(std::string(first, first + 5), keepOld ? "indic" : "viejo");
  }
  // Only the tables and the kept index: the old table went when its holder let it go.
  std::vector<fs::path> entries = System().List(scratch.path());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<fs::path>{scratch / "ASIGT.DBF", scratch / "ASIGT.MDX",
                                            scratch / "ASIGT.MDX.kept"}));
  EXPECT_TRUE(files::DeleteUnlessHeld(table));
  EXPECT_FALSE(fs::exists(table));
}

TEST(WindowsEnv, AReplacementKeepsTheReadOnlyAttributeOfTheFileItReplaces) {
  ScratchFolder scratch;
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    const fs::path model = scratch.Write(readOnly ? "solo-lectura" : "normal", "x");
    if (readOnly) fs::permissions(model, fs::perms::owner_write, fs::perm_options::remove);
    const fs::path copy = scratch / (model.filename().string() + ".copia");
    const std::unique_ptr<File> file =
        System().Open(copy, {.create = OpenFor::Create::New, .access = OpenFor::Access::ReadWrite});
    file->TakeAccessOf(model);
    EXPECT_EQ(file->Info().readOnly, readOnly);
    file->Close();
    EXPECT_EQ(System().Stat(copy, false)->readOnly, readOnly);
    fs::permissions(model, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
  }
}

// Windows' error numbers become the kinds the program decides on, with the system's words.
// A read-only file is checked, not opened for writing: Windows refuses that itself, but
// Wine run by root (as CI runs it) lets root write the file, as Linux does.
TEST(WindowsEnv, FailuresNameTheirKindAndTheSystemsWords) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("archivo.txt", "x");
  const fs::path readOnly = scratch.Write("solo-lectura.txt", "x");
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(scratch / "carpeta");
  fs::create_directory(scratch / "llena");
  scratch.Write("llena/dentro.txt", "x");
  struct Case {
    const char* what;
    std::function<void()> call;
    ErrorKind kind;
  };
  const OpenFor writing{.create = OpenFor::Create::IfMissing, .access = OpenFor::Access::Write};
  const Case cases[] = {
      {"a folder opened as a file", [&] { System().Open(scratch / "carpeta", writing); },
       ErrorKind::IsFolder},
      {"a folder removed as a file", [&] { System().Remove(scratch / "carpeta"); },
       ErrorKind::IsFolder},
      {"a file in a missing folder", [&] { System().Open(scratch / "falta" / "x", writing); },
       ErrorKind::NotFound},
      {"a file on the way", [&] { System().MakeFolder(file / "sub"); }, ErrorKind::NotAFolder},
      {"a file listed as a folder", [&] { System().List(file); }, ErrorKind::NotAFolder},
      {"a read-only file checked", [&] { System().CheckMayWrite(readOnly); }, ErrorKind::Denied},
      {"a folder replaced by a file", [&] { System().Replace(file, scratch / "llena"); },
       ErrorKind::IsFolder},
      {"a name Windows never allows", [&] { System().Open(scratch / "a?b", writing); },
       ErrorKind::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const files::FileError error = ErrorOf(c.call);
    EXPECT_EQ(error.kind(), c.kind);
    EXPECT_FALSE(error.systemText().empty());
    EXPECT_EQ(error.systemText().find_first_of("\r\n"), std::string::npos) << error.systemText();
  }
  EXPECT_NO_THROW(System().CheckMayWrite(file));
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
}

// Names go to the system in UTF-16: names outside any ANSI code page work as any other.
TEST(WindowsEnv, NamesOutsideTheCodePageAreFilesLikeAnyOther) {
  ScratchFolder scratch;
  const fs::path name = scratch.path() / fs::path(u8"Ωμέγα año.dbf");
  System()
      .Open(name, {.create = OpenFor::Create::New, .access = OpenFor::Access::Write})
      ->Write(Bytes("x"));
  EXPECT_EQ(System().List(scratch.path()), std::vector<fs::path>{name});
  EXPECT_EQ(System().Stat(name, false)->size, 1u);
  EXPECT_EQ(System().RealPath(scratch.path() / "." / fs::path(u8"Ωμέγα año.dbf")),
            System().RealPath(name));
  EXPECT_EQ(System().RealPath(name).filename(), name.filename());

  ASSERT_TRUE(::SetEnvironmentVariableW(L"TTO_WINDOWS_TEST", L"\u00D1and\u00FA \u03A9"));
  EXPECT_EQ(System().Variable("TTO_WINDOWS_TEST"), std::string("\xC3\x91"
                                                               "and\xC3\xBA \xCE\xA9"));
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TTO_WINDOWS_TEST", L""));
  EXPECT_EQ(System().Variable("TTO_WINDOWS_TEST"), std::string());
  ::SetEnvironmentVariableW(L"TTO_WINDOWS_TEST", nullptr);
}

// A folder's lock is a hidden file inside it, gone with its holder.
TEST(WindowsEnv, AFoldersLockIsAHiddenFileThatGoesWithItsHolder) {
  ScratchFolder scratch;
  {
    const std::unique_ptr<Lock> lock = System().LockFolder(scratch.path());
    ASSERT_NE(lock, nullptr);
    const std::vector<fs::path> entries = System().List(scratch.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(::GetFileAttributesW(entries[0].c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  }
  EXPECT_TRUE(System().List(scratch.path()).empty());
  EXPECT_EQ(ErrorOf([&] { System().LockFolder(scratch / "falta"); }).kind(), ErrorKind::NotFound);
}

// The C library's error numbers of a failed write to a standard stream.
TEST(WindowsEnv, TheCLibrarysErrorNumbersHaveTheirKinds) {
  const std::pair<int, ErrorKind> cases[] = {
      {ENOSPC, ErrorKind::NoSpace},  {EPIPE, ErrorKind::BrokenPipe}, {EACCES, ErrorKind::Denied},
      {ENOENT, ErrorKind::NotFound}, {EINVAL, ErrorKind::Other},
  };
  for (const auto& [number, kind] : cases) EXPECT_EQ(files::KindOfErrorNumber(number), kind);
  EXPECT_EQ(files::ReasonForErrorNumber(ENOSPC), "no queda espacio en el disco");
}

}  // namespace
}  // namespace tto::os
