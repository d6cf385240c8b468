// Creating a table's files and deleting them, with Windows' rule that a file in use
// stays. A table is always created whole or not at all: written under a temporary name
// in its own folder, synced, and renamed over the old files only when complete, so a
// kill, a power cut or a full disk leaves either the old table or the new one.

#include "dbase/TableImpl.h"

#include "dbase/DbfSchema.h"
#include "os/AtomicFile.h"
#include "os/FileNames.h"
#include "os/Files.h"

namespace tto {

using namespace tables;

namespace {

using files::Exists;

// For undoing and cleaning up: a failure leaves the file for the next run.
void RenameQuietly(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  try {
    files::RenameFile(from, to);
  } catch (...) {
  }
}

// The name an old index is kept under while its replacement goes in place.
std::filesystem::path KeptIndexPath(const std::filesystem::path& indexTarget,
                                    const std::string& tag) {
  return files::TemporaryPath(indexTarget, tag + "k");
}

}  // namespace

files::LockedFile Table::Impl::BeginReplacement(const std::filesystem::path& where) {
  if (files::KindOf(where) != files::PathKind::Folder) {
    throw RunError("No se puede crear la tabla " + name + ": no existe la carpeta " +
                   PathToAnsi(where));
  }
  Replacement next;
  next.target = where / (name + ".DBF");
  next.indexTarget = where / (name + ".MDX");
  try {
    // Within a set, a table rebuilt again takes over the locks of the one it replaces.
    TableSet* set = TableSet::For(where);
    std::optional<TableSet::Waiting> earlier =
        set != nullptr ? set->Take(name) : std::optional<TableSet::Waiting>();
    if (earlier) next.oldFiles = std::move(earlier->oldFiles);
    // Every spelling of the old table is locked before anything changes: if any is in
    // use, the table is left exactly as it was. A link is only a name and is replaced.
    for (const std::filesystem::path& variant :
         earlier ? std::vector<std::filesystem::path>()
                 : files::FindCaseVariants(where, name + ".DBF")) {
      if (files::IsSymbolicLink(variant)) continue;
      files::LockedFile locked = LockTableFile(name, variant);
      if (locked.ReadOnly()) {
        throw RunError("No se puede crear la tabla " + Named(name, variant) +
                       ": el archivo es de solo lectura");
      }
      next.oldFiles.push_back(std::move(locked));
    }
    for (int attempt = 0;; ++attempt) {
      next.tag = files::NewTemporaryTag();
      const std::filesystem::path temporary = files::TemporaryPath(next.target, next.tag);
      try {
        std::optional<files::LockedFile> created =
            files::LockedFile::TryOpen(temporary, files::LockedFile::Mode::CreateNew);
        if (!created)
          throw files::FileError(os::ErrorKind::InUse, files::Operation::Lock, temporary);
        // The new table belongs to whoever owned the old one, with its permissions:
        // root rebuilding a person's tables must not leave them unwritable for Velmora.
        if (!next.oldFiles.empty()) created->MatchOwnerAndMode(next.oldFiles.front().path());
        replacement = std::move(next);
        return std::move(*created);
      } catch (const files::FileError& error) {
        if (error.kind() == os::ErrorKind::Exists && attempt < 100) continue;
        // The folder takes no new file (read-only, full, no permission): said as such.
        throw RunError("No se puede crear la tabla " + Named(name, next.target) + ": " +
                       files::ReasonText(error));
      }
    }
  } catch (const files::FileError& error) {
    ThrowFileError(name, error);
  }
}

void Table::Impl::OpenRebuilt(const std::filesystem::path& where,
                              const std::vector<FieldDef>& fields,
                              const std::vector<IndexDef>& indexes) {
  dbf::Schema schema = dbf::MakeSchema(name, fields, indexes);
  Today().Stamp(schema.layout.header);
  files::LockedFile created = BeginReplacement(where);
  const std::filesystem::path temporary = created.path();
  try {
    std::vector<std::uint8_t> bytes = schema.layout.Encode();
    bytes.push_back(dbf::kEndOfFile);
    created.WriteAt(0, bytes);
  } catch (const files::FileError& error) {
    files::RemoveQuietly(temporary);
    replacement.reset();
    ThrowFileError(name, error);
  }
  path = temporary;  // so that a failure from here on removes the temporary
  try {
    Adopt(where, std::move(created), temporary);
  } catch (...) {
    Reset();
    throw;
  }
  tags = schema.tags;
  indexProblem.clear();
  ResolveTagFields();
  indexPath = tags.empty() ? std::filesystem::path()
                           : files::TemporaryPath(replacement->indexTarget, replacement->tag);
}

void Table::Impl::OpenCopy(const std::filesystem::path& where) {
  // Within a set, the copy is of the table as it waits to go in place.
  const TableSet* set = TableSet::For(where);
  const TableSet::Waiting* waiting = set != nullptr ? set->Find(name) : nullptr;
  const bool fromSet = waiting != nullptr;
  const std::filesystem::path found =
      fromSet ? waiting->data : FindFileIgnoringCase(where, name + ".DBF");
  if (found.empty() || files::IsSymbolicLink(found)) {
    throw RunError("No existe la tabla " + Named(name, where / (name + ".DBF")));
  }
  files::LockedFile created = BeginReplacement(where);
  const std::filesystem::path temporary = created.path();
  path = temporary;
  try {
    std::optional<files::LockedFile> source;
    const files::LockedFile* old = nullptr;
    if (fromSet) {
      source = files::LockedFile::TryOpen(found, files::LockedFile::Mode::OpenExisting);
      if (!source) ThrowInUse(name, found);
      old = &*source;
    } else {
      for (const files::LockedFile& candidate : replacement->oldFiles) {
        if (candidate.path() == found) old = &candidate;
      }
    }
    // Renamed or deleted since it was found: there is nothing left to copy.
    if (old == nullptr) {
      throw RunError("No existe la tabla " + Named(name, found) +
                     ": ha cambiado de nombre o se ha borrado mientras se abría"_ansi);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(old->Size()));
    bytes.resize(old->ReadAt(0, bytes));
    created.WriteAt(0, bytes);
    Adopt(where, std::move(created), temporary);
  } catch (const files::FileError& error) {
    Reset();
    ThrowFileError(name, error);
  } catch (...) {
    Reset();
    throw;
  }
  // The rows are the old ones; the index is built anew from them when the copy is put in
  // place, under the new name beside it.
  indexPath = tags.empty() ? std::filesystem::path()
                           : files::TemporaryPath(replacement->indexTarget, replacement->tag);
}

void Table::Impl::WriteReplacementFiles() {
  if (!tags.empty()) {
    std::optional<files::LockedFile> index =
        files::LockedFile::TryOpen(indexPath, files::LockedFile::Mode::CreateNew);
    if (!index) throw files::FileError(os::ErrorKind::InUse, files::Operation::Lock, indexPath);
    const std::filesystem::path& model =
        Exists(replacement->indexTarget) ? replacement->indexTarget : replacement->target;
    if (!replacement->oldFiles.empty()) index->MatchOwnerAndMode(model);
    index->WriteAt(0, IndexBytes());
    index->Sync();
    index->Close();
  }
  file->Sync();
}

void Table::Impl::WaitInSet(TableSet& set) {
  set.Add({name, path, tags.empty() ? std::filesystem::path() : indexPath,
           std::move(replacement->oldFiles)});
  // The files are the set's now: abandoning this table no longer deletes them.
  replacement.reset();
}

void Table::Impl::PutReplacementInPlace() {
  const Replacement& r = *replacement;

  // The index goes in place first, the old one kept under another name until the table
  // has followed it, so that a failed rename puts the old index back with its table. A
  // later run does the same with what a killed run left (RemoveLeftoverTemporaries).
  const std::filesystem::path kept = KeptIndexPath(r.indexTarget, r.tag);
  bool indexMoved = false;
  try {
    if (!tags.empty()) {
      os::Env::Current().Replace(indexPath, r.indexTarget, &kept);
      indexMoved = true;
    }
    files::RenameFile(path, r.target);
  } catch (const files::FileError&) {
    if (indexMoved) {
      if (Exists(kept)) {
        RenameQuietly(kept, r.indexTarget);
      } else {
        files::RemoveQuietly(r.indexTarget);
      }
    }
    files::RemoveQuietly(kept);
    throw;
  }
  // The new table is in place: from here on nothing may undo it.
  path = r.target;
  indexPath = tags.empty() ? std::filesystem::path() : r.indexTarget;
  files::RemoveQuietly(kept);
  for (const files::LockedFile& old : r.oldFiles) {
    if (old.path().filename() != r.target.filename()) files::RemoveQuietly(old.path());
  }
  for (const std::filesystem::path& variant : files::FindCaseVariants(folder, name + ".DBF")) {
    if (variant.filename() != r.target.filename()) files::RemoveQuietly(variant);
  }
  for (const std::filesystem::path& variant : files::FindCaseVariants(folder, name + ".MDX")) {
    if (variant.filename() != r.indexTarget.filename() || tags.empty()) {
      files::RemoveQuietly(variant);
    }
  }
  try {
    files::SyncFolder(folder);
  } catch (const files::FileError&) {
    // The renames are done; only their survival of a power cut is less certain.
  }
  replacement.reset();
}

void CreateTable(const std::filesystem::path& folder, std::string_view tableName,
                 const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes) {
  Table table{std::string(tableName)};
  table.Rebuild(folder, fields, indexes);
  table.Close();
}

void DeleteTableFiles(const std::filesystem::path& folder, std::string_view tableName) {
  if (TableSet* set = TableSet::For(folder)) {
    set->Delete(tableName);
  } else {
    RemoveTableFiles(folder, tableName);
  }
}

void RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
  FinishInterruptedCommit(folder);
  const std::vector<std::filesystem::path> entries = files::ListFolder(folder);
  // An old index kept aside means a run was killed between the index's rename and its
  // table's: the table's temporary still there means the old table is still in place, so
  // the old index goes back beside it; otherwise the new pair is complete.
  for (const std::filesystem::path& entry : entries) {
    const std::string fileName = entry.filename().string();
    if (!files::IsTemporaryName(fileName)) continue;
    const std::string tag = files::TemporaryTag(fileName);
    if (tag.empty() || tag.back() != 'k') continue;
    const std::filesystem::path indexTarget = folder / files::TemporaryTarget(fileName);
    std::filesystem::path dataTarget = indexTarget;
    dataTarget.replace_extension(".DBF");
    if (Exists(files::TemporaryPath(dataTarget, tag.substr(0, tag.size() - 1)))) {
      RenameQuietly(entry, indexTarget);
    } else {
      files::RemoveQuietly(entry);
    }
  }
  for (const std::filesystem::path& entry : files::ListFolder(folder)) {
    if (!files::IsTemporaryName(entry.filename().string())) continue;
    // A temporary still locked belongs to a run that is alive.
    if (files::IsSymbolicLink(entry) || !files::IsHeld(entry)) files::RemoveQuietly(entry);
  }
}

}  // namespace tto
