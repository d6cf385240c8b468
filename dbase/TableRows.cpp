// The record buffer of an open table: rows read from the file in blocks, appended rows
// held and written in batches that keep the file a whole table at every moment, and the
// row being appended or edited.

#include "dbase/TableImpl.h"

#include <cstring>

#include "base/AnsiLiteral.h"
#include "dbase/DbfSchema.h"

namespace tto {

using namespace tables;

// Builds the message from the table's name and path, adds what went wrong, and throws it as
// TableDamaged rather than a plain RunError.
void Table::Impl::ThrowDamaged(const std::string& what) const {
  throw TableDamaged(name, "La tabla " + Named(name, path) + " está dañada: "_ansi + what);
}

// Fills the cache with consecutive records starting at row. Only flushed rows are on disk, so row
// must be below flushedCount. For example, if a block holds 50 records and only 20 flushed rows
// remain from row, count is 20.
void Table::Impl::LoadCache(std::uint32_t row) const {
  // The floor of 1 still loads a single record when one record is longer than kReadBlockBytes.
  const std::size_t perBlock = std::max<std::size_t>(1, kReadBlockBytes / RecordLength());
  const auto count =
      static_cast<std::uint32_t>(std::min<std::size_t>(perBlock, flushedCount - row));
  cache.resize(count * RecordLength());
  // Zeroed before the read so that a read that throws leaves no stale rows marked valid under the
  // new cacheFirst.
  cacheCount = 0;
  std::size_t got = 0;
  try {
    got = file->ReadAt(RecordOffset(row), cache);
  } catch (const files::FileError& error) {
    ThrowFileError(name, error);
  }
  // A short read means the file ends before the records that flushedCount says it holds.
  if (got != cache.size()) ThrowDamaged("el archivo termina antes de su último registro"_ansi);
  cacheFirst = row;
  cacheCount = count;
}

// Scans up to recordCount, so rows still pending in memory are searched too. Returns kNoRow when
// no live row is at or after row.
std::uint32_t Table::Impl::FirstLiveFrom(std::uint32_t row) const {
  for (; row < recordCount; ++row) {
    if (Live(row)) return row;
  }
  return kNoRow;
}

std::size_t Table::Impl::FieldIndex(std::string_view field) const {
  // Callers spell names as the schema does; the exact match is the quick path, and
  // names are matched ignoring case only after it fails.
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (layout.fields[i].name == field) return i;
  }
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (dbf::NamesEqual(layout.fields[i].name, field)) return i;
  }
  throw RunError("Campo '" + std::string(field) + "' no encontrado en la tabla " +
                 Named(name, path));
}

// Positions are zero-based, but the message reports them one-based, as "campo número 1" for
// position 0.
std::size_t Table::Impl::CheckedPosition(std::size_t position) const {
  if (position >= layout.fields.size()) {
    throw RunError("La tabla " + Named(name, path) + " no tiene campo número "_ansi +
                   std::to_string(position + 1));
  }
  return position;
}

void Table::Impl::BeginChange() {
  if (file->ReadOnly()) {
    throw RunError("La tabla " + Named(name, path) + " es de solo lectura");
  }
  if (!indexProblem.empty()) {
    throw RunError("No se puede modificar la tabla " + Named(name, path) + ": " + indexProblem);
  }
}

// Ends an Append or Edit. The row is posted only if a field was written. An Append with nothing
// set is dropped and adds no row.
void Table::Impl::SettleRow() {
  if (state == State::Browse) return;
  if (editTouched) {
    Post();
  } else {
    state = State::Browse;
  }
}

// There are three cases. An appended row joins pending and gets the next row number. An edit of a
// still-pending row is overwritten in memory at (current - flushedCount) * length. An edit of a
// flushed row is written to the file, and the cached copy is patched so later reads see it.
void Table::Impl::Post() {
  if (state == State::Browse) return;
  const std::size_t length = RecordLength();
  if (state == State::Appending) {
    // Row numbers stop one below the uint32 maximum.
    if (recordCount == std::numeric_limits<std::uint32_t>::max() - 1) {
      throw RunError("La tabla " + Named(name, path) + " no admite más filas"_ansi);
    }
    pending.insert(pending.end(), editRow.begin(), editRow.end());
    current = recordCount++;
    // liveCount is kept only while it is known; an empty optional stays empty.
    if (liveCount) ++*liveCount;
  } else if (current >= flushedCount) {
    std::memcpy(pending.data() + (current - flushedCount) * length, editRow.data(), length);
  } else {
    WriteAt(RecordOffset(current), editRow);
    if (current >= cacheFirst && current < cacheFirst + cacheCount) {
      std::memcpy(cache.data() + (current - cacheFirst) * length, editRow.data(), length);
    }
  }
  state = State::Browse;
  eof = false;
  modified = true;
  if (pending.size() >= kAppendBatchBytes) Flush();
}

void Table::Impl::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  try {
    file->WriteAt(offset, bytes);
  } catch (const files::FileError& error) {
    ThrowFileError(name, error);
  }
}

// Writes the pending rows first and the header's record count at offset 4 after them. A count
// written first would claim rows not yet on disk. For example, with 10 flushed and 3 pending, rows
// 10 to 12 are written, then the count 13.
void Table::Impl::Flush() {
  if (pending.empty()) return;
  WriteAt(RecordOffset(flushedCount), pending);
  flushedCount = recordCount;
  pending.clear();
  std::uint8_t count[4];
  dbf::WriteLe32(count, flushedCount);
  WriteAt(4, count);
}

}  // namespace tto
