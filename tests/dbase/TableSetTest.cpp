// Tables that change together: a set of rebuilt tables goes in place whole or not at all,
// whether a rename fails, the process is killed at any step of the commit, or another
// program holds a table; the next run completes or forgets what a killed commit left.

#include "dbase/TableSet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "dbase/Table.h"
#include "os/Env.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

const std::vector<FieldDef> kFields = {{"CODE", FieldKind::Text, 8}, {"N", FieldKind::Integer, 0}};
const std::vector<IndexDef> kIndex = {{"N", "N"}};

// A table of rows "<prefix>1".."<prefix>rows"; B carries a production index.
void WriteTable(const fs::path& folder, const std::string& name, const std::string& prefix,
                int rows) {
  Table table(name);
  OpenTable open(table, folder, kFields, name == "B" ? kIndex : std::vector<IndexDef>{});
  for (int row = 1; row <= rows; ++row) {
    table.Append();
    table.SetText("CODE", prefix + std::to_string(row));
    table.SetInteger("N", row);
    table.Post();
  }
  open.Close();
}

std::vector<std::string> Codes(const fs::path& folder, const std::string& name) {
  Table table(name);
  OpenTable open(table, folder);
  std::vector<std::string> codes;
  for (table.First(); !table.Eof(); table.Next()) codes.push_back(table.Text("CODE"));
  return codes;
}

// The old state: tables A, B (indexed) and CURSOST, which the new state no longer has.
void WriteOldTables(const fs::path& folder) {
  WriteTable(folder, "A", "old", 3);
  WriteTable(folder, "B", "old", 4);
  WriteTable(folder, "CURSOST", "x", 1);
}

// The new state as an intake makes it: A rebuilt, then extended through a copy (as the
// activity types extend the subjects' catalogue), B rebuilt, CURSOST deleted.
void RebuildAsOneSet(const fs::path& folder, const std::function<void(TableSet&)>& end) {
  TableSet set(folder);
  WriteTable(folder, "A", "new", 2);
  {
    Table copy("A");
    OpenTable open(copy, folder, OpenTable::Copy{});
    copy.Append();
    copy.SetText("CODE", "added");
    copy.Post();
    open.Close();
  }
  WriteTable(folder, "B", "new", 5);
  DeleteTableFiles(folder, "CURSOST");
  end(set);
}

void Commit(TableSet& set) {
  set.Commit();
}

// The old and the new folder, made once in folders of their own with one fixed date.
struct States {
  ScratchFolder oldFolder;
  ScratchFolder newFolder;
  Snapshot oldFiles;
  Snapshot newFiles;
  States() {
    WriteOldTables(oldFolder.path());
    oldFiles = FolderSnapshot(oldFolder.path());
    WriteOldTables(newFolder.path());
    RebuildAsOneSet(newFolder.path(), Commit);
    newFiles = FolderSnapshot(newFolder.path());
  }
  void ResetTo(const ScratchFolder& folder) const {
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : oldFiles) folder.Write(name, bytes);
  }
};

TEST(TableSet, TablesWaitUntilTheCommitAndAreReadAsTheyWait) {
  ScratchFolder folder;
  WriteOldTables(folder.path());
  const Snapshot before = FolderSnapshot(folder.path());
  RebuildAsOneSet(folder.path(), [&](TableSet& set) {
    EXPECT_EQ(set.Tables(), (std::vector<std::string>{"A", "B"}));
    // Inside the set the new A is seen, with the row its copy added.
    EXPECT_EQ(Codes(folder.path(), "A"), (std::vector<std::string>{"new1", "new2", "added"}));
    // Outside, nothing has changed but hidden temporaries.
    Snapshot visible;
    for (const auto& [name, bytes] : FolderSnapshot(folder.path())) {
      if (!name.starts_with('.')) visible[name] = bytes;
    }
    EXPECT_TRUE(visible == before);
    set.Commit();
  });
  EXPECT_EQ(Codes(folder.path(), "A"), (std::vector<std::string>{"new1", "new2", "added"}));
  EXPECT_EQ(Codes(folder.path(), "B").size(), 5u);
  const Snapshot after = FolderSnapshot(folder.path());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.DBF", "B.DBF", "B.MDX"}));
}

TEST(TableSet, ASetNeverCommittedLeavesEveryTableByteForByte) {
  ScratchFolder folder;
  WriteOldTables(folder.path());
  const Snapshot before = FolderSnapshot(folder.path());
  RebuildAsOneSet(folder.path(), [](TableSet&) {});
  EXPECT_TRUE(FolderSnapshot(folder.path()) == before);
}

// The system, except that one chosen call of the commit's kinds fails or ends the process:
// the Nth write, sync, rename or deletion, counted together from the first one after arm().
class StepEnv : public os::EnvWrapper {
 public:
  enum class Action { Count, Fail, Kill };
  StepEnv(Action action, int at) : action_(action), at_(at) {}
  void Arm() { armed_ = true; }
  int Counted() const { return counted_; }

  std::unique_ptr<os::File> Open(const fs::path& path, os::OpenFor how) override {
    return std::make_unique<File>(*this, EnvWrapper::Open(path, how), path);
  }
  void SyncFolder(const fs::path& folder) override {
    Step(files::Operation::Sync, folder);
    EnvWrapper::SyncFolder(folder);
  }
  void Replace(const fs::path& from, const fs::path& to, const fs::path* keepOldAs) override {
    Step(files::Operation::Rename, to);
    EnvWrapper::Replace(from, to, keepOldAs);
  }
  void Remove(const fs::path& path) override {
    Step(files::Operation::Delete, path);
    EnvWrapper::Remove(path);
  }

 private:
  class File : public os::FileWrapper {
   public:
    File(StepEnv& env, std::unique_ptr<os::File> file, fs::path path)
        : FileWrapper(std::move(file)), env_(env), path_(std::move(path)) {}
    void Write(std::span<const std::uint8_t> bytes) override {
      env_.Step(files::Operation::Write, path_);
      FileWrapper::Write(bytes);
    }
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
      env_.Step(files::Operation::Write, path_);
      FileWrapper::WriteAt(offset, bytes);
    }
    void Sync() override {
      env_.Step(files::Operation::Sync, path_);
      FileWrapper::Sync();
    }

   private:
    StepEnv& env_;
    fs::path path_;
  };

  void Step(files::Operation operation, const fs::path& path) {
    if (!armed_ || ++counted_ != at_) return;
    if (action_ == Action::Kill) std::_Exit(0);  // as SIGKILL: nothing more runs
    if (action_ == Action::Count) return;
    throw files::FileError(os::ErrorKind::Device, operation, path);
  }
  Action action_;
  int at_;
  bool armed_ = false;
  int counted_ = 0;
};

// How many calls the commit makes (the tables are built before the count starts).
int CommitCalls(const States& states) {
  ScratchFolder folder;
  states.ResetTo(folder);
  StepEnv counting(StepEnv::Action::Count, 0);
  os::ScopedEnv scoped(counting);
  RebuildAsOneSet(folder.path(), [&](TableSet& set) {
    counting.Arm();
    set.Commit();
  });
  EXPECT_TRUE(FolderSnapshot(folder.path()) == states.newFiles);
  return counting.Counted();
}

TEST(TableSet, AKillAtEveryStepOfTheCommitLeavesAllOldOrAllNewOnceTheFolderIsNextUsed) {
  const States states;
  const int calls = CommitCalls(states);
  ASSERT_GT(calls, 8);
  int sawOld = 0;
  int sawNew = 0;
  for (int step = 1; step <= calls; ++step) {
    SCOPED_TRACE(::testing::Message() << "killed at call " << step << " of " << calls);
    ScratchFolder folder;
    states.ResetTo(folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StepEnv killing(StepEnv::Action::Kill, step);
      os::ScopedEnv scoped(killing);
      RebuildAsOneSet(folder.path(), [&](TableSet& set) {
        killing.Arm();
        set.Commit();
      });
      std::_Exit(1);  // the kill never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RemoveLeftoverTemporaries(folder.path());
    const Snapshot after = FolderSnapshot(folder.path());
    EXPECT_TRUE(after == states.oldFiles || after == states.newFiles);
    sawOld += after == states.oldFiles ? 1 : 0;
    sawNew += after == states.newFiles ? 1 : 0;
  }
  // Kills before the record is whole roll back, kills after it roll forward.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

TEST(TableSet, AFailureAtEveryStepOfTheCommitLeavesAllOldOrAllNewAndSaysWhich) {
  const States states;
  const int calls = CommitCalls(states);
  for (int step = 1; step <= calls; ++step) {
    SCOPED_TRACE(::testing::Message() << "failed at call " << step << " of " << calls);
    ScratchFolder folder;
    states.ResetTo(folder);
    std::string error;
    {
      StepEnv failing(StepEnv::Action::Fail, step);
      os::ScopedEnv scoped(failing);
      try {
        RebuildAsOneSet(folder.path(), [&](TableSet& set) {
          failing.Arm();
          set.Commit();
        });
      } catch (const RunError& e) {
        error = e.what();
      }
    }
    const Snapshot after = FolderSnapshot(folder.path());
    if (error.empty()) {
      // Only the clean-up after every table is in place may fail without an error; what
      // it leaves is hidden and goes with the next run.
      RemoveLeftoverTemporaries(folder.path());
      EXPECT_TRUE(FolderSnapshot(folder.path()) == states.newFiles);
    } else {
      EXPECT_TRUE(after == states.oldFiles) << error;
    }
  }
}

TEST(TableSet, ARecordCutShortIsForgottenAndACompleteOneFinished) {
  const States states;
  ScratchFolder folder;
  states.ResetTo(folder);
  // A commit killed right after its record was written, before any rename.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct KillAtRename : os::EnvWrapper {
      void Replace(const fs::path&, const fs::path&, const fs::path*) override { std::_Exit(0); }
    } killing;
    os::ScopedEnv scoped(killing);
    RebuildAsOneSet(folder.path(), Commit);
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::path record;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename().string().find("commit") != std::string::npos) record = entry.path();
  }
  ASSERT_FALSE(record.empty());
  const std::string whole = ReadFileBytes(record);

  // Cut short (the power went while it was written): the old tables stand.
  ScratchFolder cut;
  for (const auto& [name, bytes] : FolderSnapshot(folder.path())) cut.Write(name, bytes);
  cut.Write(record.filename().string(), whole.substr(0, whole.size() - 4));
  RemoveLeftoverTemporaries(cut.path());
  EXPECT_TRUE(FolderSnapshot(cut.path()) == states.oldFiles);

  // Whole: the commit is finished.
  RemoveLeftoverTemporaries(folder.path());
  EXPECT_TRUE(FolderSnapshot(folder.path()) == states.newFiles);
}

// A folder without hard links (FAT, exFAT, many shares) takes a second set like the first.
TEST(TableSet, NeedsNoHardLinks) {
  NoHardLinksEnv noLinks;
  os::ScopedEnv scoped(noLinks);
  ScratchFolder folder;
  WriteOldTables(folder.path());
  RebuildAsOneSet(folder.path(), Commit);
  RebuildAsOneSet(folder.path(), Commit);
  EXPECT_EQ(Codes(folder.path(), "B").size(), 5u);
}

// A table whose file changes its name between the moment it is found and the moment it
// is locked (another program renaming it) is an error, never a crash.
TEST(TableSet, ACopyOfATableRenamedMeanwhileIsAnError) {
  ScratchFolder folder;
  WriteTable(folder.path(), "A", "old", 2);
  struct Renaming : os::EnvWrapper {
    fs::path folder;
    int lists = 0;
    std::vector<fs::path> List(const fs::path& where) override {
      if (++lists == 2) EnvWrapper::Replace(folder / "A.DBF", folder / "a.dbf");
      return EnvWrapper::List(where);
    }
  } renaming;
  renaming.folder = folder.path();
  os::ScopedEnv scoped(renaming);
  Table copy("A");
  try {
    OpenTable open(copy, folder.path(), OpenTable::Copy{});
    ADD_FAILURE() << "the copy opened";
  } catch (const RunError& error) {
    EXPECT_NE(std::string(error.what()).find("No existe la tabla A"), std::string::npos)
        << error.what();
  }
}

std::string RefusalOf(const fs::path& folder) {
  try {
    RefuseUnreplaceableTables(folder, {"A", "B"});
  } catch (const RunError& error) {
    return error.what();
  }
  return {};
}

TEST(TableSet, TablesThatCannotBeReplacedAreRefusedBeforeAnythingChanges) {
  ScratchFolder folder;
  WriteOldTables(folder.path());
  EXPECT_EQ(RefusalOf(folder.path()), "");

  // Held open by another program that took no lock (Velmora under Wine: share modes only).
  std::string held;
  {
    const HeldOpen holder(folder / "B.MDX", O_RDONLY);
    held = RefusalOf(folder.path());
  }
  EXPECT_NE(held.find("La tabla B ("), std::string::npos) << held;
  EXPECT_NE(held.find("en uso por otro programa ("), std::string::npos) << held;
  EXPECT_EQ(RefusalOf(folder.path()), "");

  // Read-only, even for root, who could write it anyway.
  ::chmod((folder / "A.DBF").c_str(), 0444);
  const std::string readOnly = RefusalOf(folder.path());
  EXPECT_NE(readOnly.find("solo lectura"), std::string::npos) << readOnly;
  ::chmod((folder / "A.DBF").c_str(), 0644);

  // A folder where an index goes.
  fs::remove(folder / "B.MDX");
  fs::create_directory(folder / "b.mdx");
  const std::string isFolder = RefusalOf(folder.path());
  EXPECT_NE(isFolder.find("carpeta"), std::string::npos) << isFolder;
}

// A rebuilt table keeps who owns it and who may write it: root running an intake in a
// person's folder must not leave tables Velmora (running as that person) cannot write.
TEST(TableSet, RebuiltTablesKeepTheirOwnerAndMode) {
  ScratchFolder folder;
  WriteOldTables(folder.path());
  const bool root = ::geteuid() == 0;
  for (const char* name : {"A.DBF", "B.DBF", "B.MDX"}) {
    ::chmod((folder / name).c_str(), 0664);
    if (root) {
      ASSERT_EQ(::chown((folder / name).c_str(), 65534, 65534), 0);
    }
  }
  RebuildAsOneSet(folder.path(), Commit);
  for (const char* name : {"A.DBF", "B.DBF", "B.MDX"}) {
    struct stat info {};
    ASSERT_EQ(::stat((folder / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0664u) << name;
    if (root) {
      EXPECT_EQ(info.st_uid, 65534u) << name;
      EXPECT_EQ(info.st_gid, 65534u) << name;
    }
  }
}

}  // namespace
}  // namespace tto::testing
