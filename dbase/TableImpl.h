#pragma once

// The inside of a Table, shared by the files that each do one part of its work:
// TableRows.cpp keeps the record buffer (rows read in blocks, appended rows written in
// crash-safe batches), TableValues.cpp reads and writes field values of every dBase type,
// TableIndex.cpp keeps the production index, TableOpenClose.cpp opens and closes,
// TableCreate.cpp creates and deletes table files, and Table.cpp is the public face (the
// cursor, the natural-order walk, Locate).

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "dbase/DbfFormat.h"
#include "dbase/DbfValues.h"
#include "dbase/MdxFormat.h"
#include "dbase/MdxIndex.h"
#include "dbase/Table.h"
#include "dbase/TableSet.h"
#include "os/Env.h"
#include "os/LockedFile.h"

namespace tto {

namespace tables {

// Appended rows are written in batches of about this many bytes; after each batch the
// header's record count follows, so the file on disk is a whole table at every moment.
inline constexpr std::size_t kAppendBatchBytes = 256 * 1024;
// Rows are read in blocks of about this many bytes.
inline constexpr std::size_t kReadBlockBytes = 64 * 1024;
// Enough bytes to hold the largest header a table can declare (its length is 16 bits).
inline constexpr std::size_t kLargestHeader = 65536;
inline constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();

inline std::string Named(const std::string& table, const std::filesystem::path& path) {
  return table + " (" + PathToAnsi(path) + ")";
}

[[noreturn]] inline void ThrowInUse(const std::string& table, const std::filesystem::path& path) {
  throw RunError("La tabla " + Named(table, path) + " está en uso por otro programa"_ansi);
}

// A failed system call on a table file, told with the system's reason. A link in a
// table's place is refused when opened (a table is never written through a link).
[[noreturn]] void ThrowFileError(const std::string& table, const files::FileError& error);

// Opens an existing file of the table with its lock: a RunError naming the table when the
// system refuses it, or when another opener holds it ("en uso").
files::LockedFile LockTableFile(const std::string& table, const std::filesystem::path& file);

// Deletes every case variant of NAME.DBF and NAME.MDX in folder now, with Windows' rule
// that a file in use stays (DeleteTableFiles outside a TableSet).
void RemoveTableFiles(const std::filesystem::path& folder, std::string_view tableName);

// The failure text for WriteFileAtomically when a table's index cannot be replaced.
std::string IndexWriteFailure(const std::string& table);

// The date of the day, as a changed table and its index are stamped with it.
struct Today {
  int year = 2000, month = 1, day = 1;
  Today() {
    const std::tm local = os::LocalNow();
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
  }
  // Dates are stored as year - 1900 in one byte: 1900 to 2155.
  std::uint8_t YearByte() const {
    return static_cast<std::uint8_t>(std::clamp(year - 1900, 0, 255));
  }
  mdx::Date IndexDate() const {
    return mdx::Date{YearByte(), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
  }
  void Stamp(dbf::Header& header) const {
    header.year = YearByte();
    header.month = static_cast<std::uint8_t>(month);
    header.day = static_cast<std::uint8_t>(day);
  }
};

using dbf::IsFill;

inline bool IsBinaryNumber(char type) {
  return type == 'I' || type == '+' || type == 'O' || type == '@';
}

// A blank value of each type: zero bytes for the binary types, blanks for the others.
inline std::uint8_t BlankByte(char type) {
  return IsBinaryNumber(type) ? 0 : ' ';
}

}  // namespace tables

struct Table::Impl {
  explicit Impl(std::string tableName) : name(std::move(tableName)) {}

  std::string name;
  std::filesystem::path folder;
  std::filesystem::path path;
  std::optional<files::LockedFile> file;
  dbf::Layout layout;
  std::vector<std::uint8_t> blankRow;

  // Rows [0, flushedCount) are in the file and counted by its header; rows
  // [flushedCount, recordCount) wait in pending.
  std::uint32_t recordCount = 0;
  std::uint32_t flushedCount = 0;
  std::vector<std::uint8_t> pending;
  mutable std::vector<std::uint8_t> cache;
  mutable std::uint32_t cacheFirst = 0;
  mutable std::uint32_t cacheCount = 0;
  mutable std::optional<std::int64_t> liveCount;

  std::uint32_t current = tables::kNoRow;
  bool eof = true;
  enum class State { Browse, Appending, Editing } state = State::Browse;
  std::vector<std::uint8_t> editRow;
  bool editTouched = false;
  bool modified = false;

  std::vector<mdx::TagDefinition> tags;
  std::vector<std::size_t> tagFields;
  std::filesystem::path indexPath;
  std::string indexProblem;  // why the index could not be kept, when it cannot

  // A table written whole under a temporary name: what Close puts in its place. The old
  // table's files stay locked from before the temporary exists until the new file, itself
  // locked, has taken their name, so there is no moment when the table is free.
  struct Replacement {
    std::filesystem::path target;       // folder / NAME.DBF
    std::filesystem::path indexTarget;  // folder / NAME.MDX
    std::string tag;                    // of this rebuild's temporary names
    std::vector<files::LockedFile> oldFiles;
  };
  std::optional<Replacement> replacement;

  // --- access (the record buffer: TableRows.cpp) ---------------------------------------

  std::size_t RecordLength() const { return layout.header.recordLength; }

  std::uint64_t RecordOffset(std::uint32_t row) const {
    return layout.header.headerLength + static_cast<std::uint64_t>(row) * RecordLength();
  }

  void RequireOpen() const {
    if (!file) throw RunError("La tabla " + name + " no está abierta"_ansi);
  }

  [[noreturn]] void ThrowDamaged(const std::string& what) const;

  const std::uint8_t* Record(std::uint32_t row) const {
    if (row >= flushedCount) return pending.data() + (row - flushedCount) * RecordLength();
    if (row < cacheFirst || row >= cacheFirst + cacheCount) LoadCache(row);
    return cache.data() + (row - cacheFirst) * RecordLength();
  }

  void LoadCache(std::uint32_t row) const;

  const std::uint8_t* CurrentRow() const {
    if (state != State::Browse) return editRow.data();
    if (current != tables::kNoRow) return Record(current);
    return blankRow.data();
  }

  bool Live(std::uint32_t row) const { return Record(row)[0] != dbf::kDeletedRecord; }

  // The first row from row on that is not deleted; kNoRow when there is none.
  std::uint32_t FirstLiveFrom(std::uint32_t row) const;
  // A field's position by its name, or by a position checked against the schema.
  std::size_t FieldIndex(std::string_view field) const;
  std::size_t CheckedPosition(std::size_t position) const;

  std::span<const std::uint8_t> FieldBytes(const std::uint8_t* row, std::size_t field) const {
    return {row + layout.offsets[field], layout.fields[field].length};
  }

  // --- reading values (TableValues.cpp) ------------------------------------------------

  [[noreturn]] void ThrowNotNumber(std::size_t field, const std::string& text) const;
  // ", fila N" for the current row, as errors about a value name it.
  std::string RowPlace() const;
  [[noreturn]] void ThrowCannotRead(std::size_t field, const char* as) const;
  // Runs convert(); a conversion error keeps its text as the first line and gains the
  // field, the table and the row.
  template <typename Convert>
  auto ConvertingField(std::size_t field, Convert&& convert) const;
  // The number a numeric field holds; nullopt when blank.
  std::optional<double> NumberOf(const std::uint8_t* row, std::size_t field) const;
  std::string TextOf(const std::uint8_t* row, std::size_t field) const;
  std::int32_t RoundToInteger(std::size_t field, double value) const;
  std::int32_t IntegerOf(const std::uint8_t* row, std::size_t field) const;
  double FloatOf(const std::uint8_t* row, std::size_t field) const;

  // --- writing values (TableValues.cpp) ------------------------------------------------

  std::span<std::uint8_t> EditableField(std::size_t field);
  [[noreturn]] void ThrowCannotWrite(std::size_t field, const char* what) const;
  void PutBlank(std::size_t field);
  void PutText(std::size_t field, std::string_view text);
  void PutNumber(std::size_t field, double value);
  void SetText(std::size_t field, std::string_view text);
  void SetBoolean(std::size_t field, bool value);
  void SetInteger(std::size_t field, std::int32_t value);
  void SetFloat(std::size_t field, double value);

  // --- changing rows (TableRows.cpp) ---------------------------------------------------

  void BeginChange();
  // Leaving a row that was being appended or edited posts it when a field was written,
  // and drops it otherwise, as a dataset does when it moves.
  void SettleRow();
  void Post();
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Writes the waiting rows, then the record count that covers them.
  void Flush();

  // --- index (TableIndex.cpp) ----------------------------------------------------------

  // Learns the tags of the production index so that Close can rebuild it. A table whose
  // index we cannot keep can still be read; changing it is refused (see BeginChange).
  void LoadIndexDefinitions();
  // The whole index built from every row.
  std::vector<std::uint8_t> IndexBytes() const;
  // Rebuilds the index from every row and replaces its file in one step.
  void WriteIndex();

  // --- opening and closing (TableOpenClose.cpp) ----------------------------------------

  void Open(const std::filesystem::path& where);
  // Takes an opened file as the open table: decodes its header and learns its index.
  void Adopt(const std::filesystem::path& where, files::LockedFile opened,
             const std::filesystem::path& found);
  void Close();
  // Forgets the open table; dropping the file releases its lock. A replacement not yet
  // in place is abandoned: its temporaries are deleted and the old table stays.
  void Reset() noexcept;

  // --- whole-or-nothing replacement (TableCreate.cpp) ----------------------------------

  // Locks every case variant of the table's old files (refusing when one is in use) and
  // opens a new temporary file for the table; answers it.
  files::LockedFile BeginReplacement(const std::filesystem::path& where);
  void OpenRebuilt(const std::filesystem::path& where, const std::vector<FieldDef>& fields,
                   const std::vector<IndexDef>& indexes);
  void OpenCopy(const std::filesystem::path& where);
  // Writes the index beside the temporary table and syncs both.
  void WriteReplacementFiles();
  // Renames the synced files over the old ones.
  void PutReplacementInPlace();
  // Hands the synced files to the set, which puts them in place at its commit.
  void WaitInSet(TableSet& set);
  void ResolveTagFields();
};

}  // namespace tto
