/*
 * Copies a kept table's data file, and its index when one is given, to temporaries beside the live
 * table, then hands them to the folder's TableSet, which puts them in place at its commit.
 * CopyBeside writes each copy under one temporary tag shared by both files. It hashes the bytes as
 * they pass, syncs the copy, and deletes the temporary when anything fails. WaitRestoredTable
 * first makes sure every spelling of the old table is locked, so the table stays held until the
 * commit. When the index copy fails, the data copy is removed too, so nothing half-made waits in
 * the set.
 */
#include "dbase/TableRestore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/RunError.h"
#include "base/StableHash.h"
#include "dbase/TableImpl.h"
#include "dbase/TableSet.h"
#include "os/AtomicFile.h"
#include "os/FileIo.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "os/LockedFile.h"

namespace tto {

using namespace tables;

namespace {

namespace fs = std::filesystem;

// A temporary beside target holding source's bytes, on the disk; removed again when
// anything fails. hash gets the bytes' StableHash, taken as they pass.
fs::path CopyBeside(const std::string& table, const fs::path& source, const fs::path& target,
                    const std::string& tag, std::uint64_t& hash) {
  const fs::path temporary = files::TemporaryPath(target, tag);
  try {
    std::optional<files::LockedFile> created =
        files::LockedFile::TryOpen(temporary, files::LockedFile::Mode::CreateNew);
    // A lock held on the new temporary becomes an InUse lock error, so both kinds of failure pass
    // through ThrowFileError.
    if (!created) throw files::FileError(os::ErrorKind::InUse, files::Operation::Lock, temporary);
    try {
      files::FileForReading from = files::OpenRegularFile(source);
      std::vector<std::uint8_t> buffer(1 << 16);
      std::uint64_t offset = 0;
      hash = kStableHashStart;
      // The loop reads until Read answers 0, writing each chunk at the running offset. An empty
      // source leaves hash at kStableHashStart.
      for (std::size_t got; (got = from.file->Read(buffer)) > 0; offset += got) {
        created->WriteAt(offset, std::span(buffer.data(), got));
        hash =
            StableHash(std::string_view(reinterpret_cast<const char*>(buffer.data()), got), hash);
      }
      // The copy is synced before it is closed, so its bytes are on disk before the set renames
      // it.
      created->Sync();
      created->Close();
    } catch (...) {
      files::RemoveQuietly(temporary);
      throw;
    }
  } catch (const files::FileError& error) {
    ThrowFileError(table, error);
  }
  return temporary;
}

}  // namespace

RestoredHashes WaitRestoredTable(const fs::path& folder, std::string_view tableName,
                                 const fs::path& data, const fs::path& index) {
  const std::string name(tableName);
  TableSet* set = TableSet::For(folder);
  if (set == nullptr) throw RunError("La tabla " + name + " no se puede reponer sola");
  TableSet::Waiting waiting{name, {}, {}, {}};
  // Every spelling of the old table is locked until the commit, as for a rebuilt table.
  if (std::optional<TableSet::Waiting> earlier = set->Take(name)) {
    waiting.oldFiles = std::move(earlier->oldFiles);
  } else {
    for (const fs::path& variant : files::FindCaseVariants(folder, name + ".DBF")) {
      // A link among the spellings is skipped, not locked.
      if (files::IsSymbolicLink(variant)) continue;
      waiting.oldFiles.push_back(LockTableFile(name, variant));
    }
  }
  const std::string tag = files::NewTemporaryTag();
  RestoredHashes hashes;
  waiting.data = CopyBeside(name, data, folder / (name + ".DBF"), tag, hashes.data);
  // An empty index means the table was kept without its .MDX, and hashes.index stays 0.
  if (!index.empty()) {
    try {
      waiting.index = CopyBeside(name, index, folder / (name + ".MDX"), tag, hashes.index);
    } catch (...) {
      files::RemoveQuietly(waiting.data);
      throw;
    }
  }
  set->Add(std::move(waiting));
  return hashes;
}

}  // namespace tto
