#pragma once

// Tables that change together or not at all. Velmora reads its working tables as one set
// (a teacher in PROFT must match the loads in ASIGT), so an intake may never leave some
// tables new and the rest old. While a TableSet is in scope for a folder, a rebuilt or
// copied table that Close finishes is not put in place: it waits beside the old one under
// its temporary name, complete and synced, and the tables opened meanwhile see the
// waiting version. Commit then puts every waiting table in place and deletes the tables
// asked to go, in one step:
//
//   1. every waiting file is on the disk; a commit record listing each rename and each
//      deletion is written beside them, synced, and the folder synced;
//   2. each old file is renamed aside and the new one takes its name;
//   3. the deletions are made, the old files aside and the record removed.
//
// A failure in step 2 renames everything back and the old tables stand, byte for byte.
// A kill or a power cut leaves the record (FinishInterruptedCommit completes it, so every
// table is new) or no record (the temporaries are removed, so every table is old).
// Nothing needs hard links, which FAT and exFAT folders lack.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunError.h"
#include "os/LockedFile.h"

namespace tto {

// The error of a commit that could neither finish nor be undone (the disk failed while the
// old tables were being put back): the commit record stays, and the next run in the folder
// completes it.
class TablesHalfChanged : public RunError {
 public:
  using RunError::RunError;
};

// Where the old files that a commit replaces or deletes go instead of being removed: an
// intake keeps them so that it can be undone. Keep is called once the new tables are in
// place, for each old file still there (a file another program holds is not offered); it
// may take the file away (move it) or copy it, and whatever it leaves is removed after.
class ReplacedFiles {
 public:
  virtual ~ReplacedFiles() = default;
  // table: "PROFT"; file: where the old file is now; fileName: the name it had ("PROFT.DBF").
  virtual void Keep(std::string_view table, const std::filesystem::path& file,
                    std::string_view fileName) noexcept = 0;
};

class TableSet {
 public:
  explicit TableSet(std::filesystem::path folder);
  // Abandons what was not committed: the waiting files are deleted, the old tables stay.
  ~TableSet();
  TableSet(const TableSet&) = delete;
  TableSet& operator=(const TableSet&) = delete;

  // Puts every waiting table in place and makes the deletions (see above). Throws a
  // RunError when a table is held by another program or a rename fails; every table is
  // then as it was. Committing twice does nothing the second time. The old files go to
  // keeper, when one is given, before they are removed.
  void Commit(ReplacedFiles* keeper = nullptr);

  // The waiting tables, in the order they first finished.
  std::vector<std::string> Tables() const;

  // --- for the table store --------------------------------------------------------------

  // A table finished under its temporary names, with the locks on its old files.
  struct Waiting {
    std::string name;             // "PROFT"
    std::filesystem::path data;   // the temporary .DBF
    std::filesystem::path index;  // the temporary .MDX; empty for a table without
    std::vector<files::LockedFile> oldFiles;
  };

  // The set in scope for folder; nothing when none is.
  static TableSet* For(const std::filesystem::path& folder);
  void Add(Waiting waiting);
  const Waiting* Find(std::string_view name) const;
  // Takes the waiting table out (a new rebuild or copy of it replaces it); its files stay
  // until the set ends, so they can still be read.
  std::optional<Waiting> Take(std::string_view name);
  // The table's files are deleted at commit (those another program holds stay).
  void Delete(std::string_view name);

 private:
  std::filesystem::path folder_;
  std::vector<Waiting> waiting_;
  std::vector<std::filesystem::path> superseded_;
  std::vector<std::string> deleted_;
  std::vector<std::string> order_;
  bool committed_ = false;
  TableSet* previous_;
};

// Completes the commit that a killed run left in folder, or forgets it when its record is
// incomplete (the waiting temporaries are then leftovers). Throws a RunError when a
// complete commit cannot be finished: the folder must not be used mixed.
void FinishInterruptedCommit(const std::filesystem::path& folder);

// Refuses, before anything changes, a set of tables that cannot be replaced: for each
// name, every case variant of NAME.DBF and NAME.MDX that is a folder, a read-only file,
// locked by another opener or open in another program is a RunError naming the table.
void RefuseUnreplaceableTables(const std::filesystem::path& folder,
                               const std::vector<std::string>& names);

}  // namespace tto
