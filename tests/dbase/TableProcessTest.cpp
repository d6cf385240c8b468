// The table store across processes: another program holding a table, and a program
// that ends without closing its table.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/RunError.h"
#include "dbase/DbfFormat.h"
#include "dbase/Table.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

using testing::ReadFileBytes;
using testing::ScratchFolder;

// Runs child in a forked process and answers its exit code. The child never returns
// into the test framework.
int InChildProcess(const std::function<int()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    // An exception escaping child maps to 98, so none can unwind into the test framework inside
    // the child.
    int code = 99;
    try {
      code = child();
    } catch (...) {
      code = 98;
    }
    // _exit skips destructors and atexit handlers, so the copy of the test process stops without
    // running any teardown.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal rather than an exit gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0: the table was refused as in use by another program; 1: it opened; 2: other error.
int TryOpenInAnotherProcess(const std::filesystem::path& folder) {
  return InChildProcess([&] {
    Table table("PROFT");
    try {
      table.Open(folder);
    } catch (const RunError& error) {
      const std::string expected = "La tabla PROFT (" + (folder / "PROFT.DBF").string() +
                                   ") est\xE1 en uso por otro programa";
      // Only this exact message counts as a refusal; any other RunError gives 2, and other
      // exceptions give 98.
      return error.what() == expected ? 0 : 2;
    }
    return 1;
  });
}

TEST(TableProcesses, AnotherProcessCannotOpenAHeldTableUntilItIsClosed) {
  ScratchFolder folder;
  CreateTable(folder.path(), "PROFT", {{"ABREV", FieldKind::Text, 10}});
  Table holder("PROFT");
  holder.Open(folder.path());
  EXPECT_EQ(TryOpenInAnotherProcess(folder.path()), 0);
  const std::string before = ReadFileBytes(folder / "PROFT.DBF");
  // The child's return code says nothing about deletion; the byte comparison after it shows
  // whether the held table survived.
  EXPECT_EQ(InChildProcess([&] {
              DeleteTableFiles(folder.path(), "PROFT");
              return 0;
            }),
            0);
  EXPECT_EQ(ReadFileBytes(folder / "PROFT.DBF"), before) << "another process deleted it";
  holder.Close();
  // Once the holder closes, the same attempt from another process succeeds and returns 1.
  EXPECT_EQ(TryOpenInAnotherProcess(folder.path()), 1);
}

TEST(TableProcesses, APostedRowSurvivesAnErrorThatEndsTheRun) {
  ScratchFolder folder;
  CreateTable(folder.path(), "ASIGT", {{"CASIG", FieldKind::Text, 10}});
  Table table("ASIGT");
  try {
    // The throw below unwinds through open, which leaves the table closed, as the IsOpen check
    // after the catch shows.
    OpenTable open(table, folder.path());
    table.Append();
    table.SetText("CASIG", "MAT");
    table.Post();
    table.Append();
    table.SetText("CASIG", "NEVER");  // never posted
    throw RunError("'x' no es un valor punto flotante v\xE1lido");
  } catch (const RunError&) {
  }
  EXPECT_FALSE(table.IsOpen());
  table.Open(folder.path());
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.Text("CASIG"), "MAT");
}

TEST(TableProcesses, AProgramEndingWithoutClosingLeavesAWholeTable) {
  ScratchFolder folder;
  CreateTable(folder.path(), "ASIGT",
              {{"CASIG", FieldKind::Text, 10}, {"N", FieldKind::Integer, 0}});
  const int rows = 30000;  // several batches of appended rows
  EXPECT_EQ(InChildProcess([&] {
              // The table is never closed or destroyed: the child returns 0 and _exit ends the
              // process without running destructors.
              Table* table = new Table("ASIGT");  // never destroyed: the process just ends
              table->Open(folder.path());
              for (int i = 0; i < rows; ++i) {
                table->Append();
                table->SetText("CASIG", "R" + std::to_string(i));
                table->SetInteger("N", i);
                table->Post();
              }
              return 0;
            }),
            0);
  const std::string bytes = ReadFileBytes(folder / "ASIGT.DBF");
  const dbf::Layout layout = dbf::DecodeLayout(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), bytes.size());
  // Some rows must reach the file even though the program never closed it.
  EXPECT_GT(layout.header.recordCount, 0u);
  Table table("ASIGT");
  table.Open(folder.path());
  int n = 0;
  // Reading back in order, each row must carry its own index in both fields, so the file holds an
  // unbroken run of rows from the first.
  for (table.First(); !table.Eof(); table.Next(), ++n) {
    ASSERT_EQ(table.Integer("N"), n);
    ASSERT_EQ(table.Text("CASIG"), "R" + std::to_string(n));
  }
  // The header's count must match the rows read back and can never exceed the rows appended.
  EXPECT_EQ(n, static_cast<int>(layout.header.recordCount));
  EXPECT_LE(n, rows);
}

}  // namespace
}  // namespace tto
