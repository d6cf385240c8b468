// Opening a table (exclusively, found whatever its case) and closing it, which writes
// the header, the end of file and the index of a changed table, and puts a table
// rebuilt under a temporary name in its place.

#include "dbase/TableImpl.h"

#include "base/AnsiLiteral.h"
#include "os/FileNames.h"
#include "os/Files.h"

namespace tto {

using namespace tables;

// The verb comes from the failed operation: open and stat both read as "abrir", and any operation
// not listed falls to "escribir". The table is named with the path carried by the error, which may
// be a temporary or a case variant rather than NAME.DBF.
void tables::ThrowFileError(const std::string& table, const files::FileError& error) {
  const char* verb = "escribir";
  switch (error.operation()) {
    case files::Operation::Open:
    case files::Operation::Stat:
      verb = "abrir";
      break;
    case files::Operation::Read:
      verb = "leer";
      break;
    case files::Operation::Lock:
      verb = "bloquear";
      break;
    case files::Operation::Close:
      verb = "cerrar";
      break;
    case files::Operation::Rename:
      verb = "poner en su sitio";
      break;
    default:
      break;
  }
  // A link is reported with its own text instead of the system's reason.
  const std::string reason = error.kind() == os::ErrorKind::IsLink
                                 ? std::string("es un enlace simbólico"_ansi)
                                 : files::ReasonText(error);
  throw RunError(std::string("No se puede ") + verb + " la tabla " + Named(table, error.path()) +
                 ": " + reason);
}

files::LockedFile tables::LockTableFile(const std::string& table,
                                        const std::filesystem::path& file) {
  std::optional<files::LockedFile> locked;
  try {
    // TryOpen answers nullopt when another opener holds the lock, which becomes the "en uso"
    // error; a refusal by the system arrives as a FileError instead.
    locked = files::LockedFile::TryOpen(file, files::LockedFile::Mode::OpenExisting);
  } catch (const files::FileError& error) {
    ThrowFileError(table, error);
  }
  if (!locked) ThrowInUse(table, file);
  return std::move(*locked);
}

void Table::Impl::Open(const std::filesystem::path& where) {
  if (files::KindOf(where) != files::PathKind::Folder) {
    throw RunError("No se puede abrir la tabla " + name + ": no existe la carpeta " +
                   PathToAnsi(where));
  }
  // Within a set of tables, a table rebuilt earlier is read as it waits to go in place.
  const TableSet* set = TableSet::For(where);
  const TableSet::Waiting* waiting = set != nullptr ? set->Find(name) : nullptr;
  // In a set, found is the waiting temporary file, so later work reads and changes the rebuilt
  // copy that is not yet in place.
  std::filesystem::path found =
      waiting != nullptr ? waiting->data : FindFileIgnoringCase(where, name + ".DBF");
  // An empty path means no spelling of NAME.DBF exists; the error names the upper-case spelling
  // that was looked for.
  if (found.empty()) {
    throw RunError("No existe la tabla " + Named(name, where / (name + ".DBF")));
  }
  Adopt(where, LockTableFile(name, found), found);
}

void Table::Impl::Adopt(const std::filesystem::path& where, files::LockedFile opened,
                        const std::filesystem::path& found) {
  // Decoding into a local leaves this Impl untouched when the header is unreadable or damaged.
  dbf::Layout decoded;
  try {
    const std::uint64_t size = opened.Size();
    // At most kLargestHeader bytes are read. ReadAt's count trims head to what was actually read,
    // and DecodeLayout also gets the whole file size.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kLargestHeader)));
    head.resize(opened.ReadAt(0, head));
    decoded = dbf::DecodeLayout(head, size);
  } catch (const files::FileError& error) {
    ThrowFileError(name, error);
  } catch (const dbf::FormatError& error) {
    throw TableDamaged(name,
                       "La tabla " + Named(name, found) + " está dañada: "_ansi + error.what());
  }
  // Nothing can fail from here on: the table becomes open in one step.
  folder = where;
  path = found;
  layout = std::move(decoded);
  file = std::move(opened);
  // Both counts start at the header's count, so nothing is pending.
  recordCount = flushedCount = layout.header.recordCount;
  // The row starts as all blanks, then each field gets its type's blank: zero bytes for I, +, O
  // and @.
  blankRow.assign(RecordLength(), ' ');
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    std::fill_n(blankRow.begin() + static_cast<std::ptrdiff_t>(layout.offsets[i]),
                layout.fields[i].length, BlankByte(layout.fields[i].type));
  }
  LoadIndexDefinitions();
  // The cursor starts on the first row that is not deleted; eof is set when there is no such row.
  current = FirstLiveFrom(0);
  eof = current == kNoRow;
}

void Table::Impl::Close() {
  if (!file) return;
  // Switching to Browse without SettleRow discards editRow, so an unposted append or edit never
  // reaches the file.
  state = State::Browse;  // a row never posted is dropped
  try {
    // Flush writes the pending rows first; then the header is encoded again with the full count
    // and today's date.
    if (modified) {
      Flush();
      dbf::Header header = layout.header;
      header.recordCount = recordCount;
      Today().Stamp(header);
      std::vector<std::uint8_t> bytes(header.EncodedSize());
      header.EncodeTo(bytes);
      WriteAt(0, bytes);
      const std::uint8_t endOfFile[1] = {dbf::kEndOfFile};
      // For example, with headerLength 97, recordLength 20 and 3 rows, the mark goes at byte 157
      // and the file is cut to 158 bytes, which drops any bytes left over from a longer file.
      WriteAt(RecordOffset(recordCount), endOfFile);
      file->Truncate(RecordOffset(recordCount) + 1);
      // When there is a replacement, its index is written by WriteReplacementFiles beside the
      // temporary instead.
      if (!tags.empty() && !replacement) WriteIndex();
    }
    if (replacement) {
      WriteReplacementFiles();
      if (TableSet* set = TableSet::For(folder)) {
        WaitInSet(*set);
      } else {
        PutReplacementInPlace();
      }
    }
    file->Close();
  } catch (const files::FileError& error) {
    Reset();
    ThrowFileError(name, error);
  } catch (...) {
    Reset();
    throw;
  }
  Reset();
}

void Table::Impl::Reset() noexcept {
  if (replacement) {
    // Dropping replacement also drops its oldFiles, which releases the locks on the old table.
    files::RemoveQuietly(path);
    if (!indexPath.empty()) files::RemoveQuietly(indexPath);
    replacement.reset();
  }
  file.reset();
  pending.clear();
  // shrink_to_fit gives back the memory of a whole append batch or read block.
  pending.shrink_to_fit();
  cache.clear();
  cache.shrink_to_fit();
  cacheFirst = cacheCount = 0;
  recordCount = flushedCount = 0;
  liveCount.reset();
  current = kNoRow;
  eof = true;
  state = State::Browse;
  modified = false;
  tags.clear();
  tagFields.clear();
}

}  // namespace tto
