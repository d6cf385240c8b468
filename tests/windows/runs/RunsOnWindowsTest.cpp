// Runs meeting Windows as Velmora's machines have it: a table Velmora holds open with its
// own share mode, and an intake ended by TerminateProcess (the window closed by the task
// manager, a power cut) at several moments of its run. What fork, kill and /proc test on
// Linux (tests/e2e/KillTest.cpp, tests/intake/IntakeWholeSetTest.cpp), Win32 calls test here.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/Messages.h"
#include "os/windows/Win32.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/intake/UndoHarness.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using messages::kProcesoFinalizado;

const fs::path kExample = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";
const fs::path kRealistic = fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";
const fs::path kTranstarvos = fs::path(TTO_BINARY_DIR) / "cli" / "transtarvos.exe";

// Another program with the file open as Velmora opens its tables: others may read it,
// never write or remove it.
class HeldByVelmora {
 public:
  explicit HeldByVelmora(const fs::path& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {
    EXPECT_TRUE(handle_.valid()) << path;
  }

 private:
  os::windows::Handle handle_;
};

// The tables and indexes of a folder, without the run's hidden lock file.
std::map<std::string, std::string> TableFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : FolderSnapshot(folder)) {
    if (!name.starts_with('.')) files[name] = bytes;
  }
  return files;
}

TEST(HeldTableOnWindows, IntakeSaysWhichTableIsInUseAndChangesNothing) {
  ScratchFolder exchange;
  ASSERT_EQ(IntakeMessage(exchange.path(), kExample), kProcesoFinalizado);
  const auto before = FolderSnapshot(exchange.path());
  for (const char* file : {"PROFT.DBF", "ASIGT.DBF", "COUNTSES.MDX"}) {
    SCOPED_TRACE(file);
    const HeldByVelmora velmora(exchange / file);
    const std::string message = IntakeMessage(exchange.path(), kRealistic);
    EXPECT_NE(message.find("est\xE1 en uso"), std::string::npos) << message;
    EXPECT_NE(message.find(fs::path(file).stem().string()), std::string::npos) << message;
    EXPECT_TRUE(FolderSnapshot(exchange.path()) == before) << "a table changed: " << message;
  }
  // Once Velmora lets go, the same intake completes.
  EXPECT_EQ(IntakeMessage(exchange.path(), kRealistic), kProcesoFinalizado);
}

TEST(HeldTableOnWindows, UndoSaysWhichTableIsInUseAndChangesNothing) {
  TwoIntakes folder;
  const auto before = FolderSnapshot(folder.exchange.path());
  {
    const HeldByVelmora velmora(folder.exchange / "GRUPOST.DBF");
    const UndoResult undone = Undo(folder.exchange.path());
    EXPECT_EQ(undone.outcome, RunOutcome::Error);
    EXPECT_NE(undone.message.find("GRUPOST"), std::string::npos) << undone.message;
    EXPECT_NE(undone.message.find("est\xE1 en uso"), std::string::npos) << undone.message;
    EXPECT_TRUE(FolderSnapshot(folder.exchange.path()) == before) << undone.message;
  }
  const UndoResult undone = Undo(folder.exchange.path());
  EXPECT_EQ(undone.outcome, RunOutcome::Completed) << undone.message;
  std::map<std::string, std::string> a;
  for (const auto& [name, bytes] : folder.a) {
    if (!name.starts_with('.')) a[name] = bytes;
  }
  EXPECT_TRUE(TableFiles(folder.exchange.path()) == a);
}

// The example school with its groups repeated: an intake long enough to be stopped midway.
std::string LargeSchool() {
  const std::string school = ReadFileBytes(kExample);
  const std::size_t open = school.find("<Grupos>") + 8;
  const std::size_t close = school.find("</Grupos>");
  const std::string groups = school.substr(open, close - open);
  std::string large = school.substr(0, open);
  for (int copy = 0; copy < 60; ++copy) large += groups;
  return large + school.substr(close);
}

// transtarvos.exe taking SCHOOL into EXCHANGE, its output thrown away.
class IntakeProcess {
 public:
  IntakeProcess(const fs::path& exchange, const fs::path& school) {
    std::wstring command = L"\"" + kTranstarvos.wstring() + L"\" intake --quiet --exchange \"" +
                           exchange.wstring() + L"\" \"" + school.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &process))
        << ::GetLastError();
    ::CloseHandle(process.hThread);
    process_ = os::windows::Handle(process.hProcess);
  }

  // Waits for the end and answers the exit status.
  DWORD Wait() {
    ::WaitForSingleObject(process_.get(), INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process_.get(), &status);
    return status;
  }

  void Terminate() { ::TerminateProcess(process_.get(), 9); }

 private:
  os::windows::Handle process_;
};

TEST(TerminatedIntakeOnWindows, EveryTableIsOldOrNewWhereverTheEndFalls) {
  ScratchFolder files;
  const fs::path large = files.Write("grande.xml", LargeSchool());
  ScratchFolder exchange;
  ASSERT_EQ(IntakeMessage(exchange.path(), kExample), kProcesoFinalizado);
  const auto oldTables = TableFiles(exchange.path());

  const auto started = Clock::now();
  ASSERT_EQ(IntakeProcess(exchange.path(), large).Wait(), 0u);
  const auto duration = Clock::now() - started;
  const auto newTables = TableFiles(exchange.path());
  for (const char* table : {"GRUPOST.DBF", "ASIGT.DBF"}) {
    ASSERT_TRUE(oldTables.at(table) != newTables.at(table)) << table;
  }

  // The catalogue may also hold the subjects alone: the activity types extend a copy of
  // it, so an end between the two leaves it as the subjects built it.
  std::string noTypes = LargeSchool();
  noTypes.erase(noTypes.find("<TiposActividad>"),
                noTypes.find("</TiposActividad>") + 17 - noTypes.find("<TiposActividad>"));
  ScratchFolder subjectsOnly;
  ASSERT_EQ(IntakeMessage(subjectsOnly.path(), files.Write("materias.xml", noTypes)),
            kProcesoFinalizado);
  const std::string subjectsCatalogue = ReadFileBytes(subjectsOnly / "ASIGNOMT.DBF");

  int sawNew = 0;
  for (const int percent : {10, 30, 50, 70, 90}) {
    SCOPED_TRACE(::testing::Message() << "ended at " << percent << "%");
    for (const auto& entry : fs::directory_iterator(exchange.path())) fs::remove(entry.path());
    for (const auto& [name, bytes] : oldTables) exchange.Write(name, bytes);
    IntakeProcess run(exchange.path(), large);
    std::this_thread::sleep_for(duration * percent / 100);
    run.Terminate();
    run.Wait();

    // Every table whole: as it was, or as the run rebuilt it.
    const auto after = TableFiles(exchange.path());
    for (const auto& [name, bytes] : oldTables) {
      ASSERT_TRUE(after.contains(name)) << name;
      const bool isNew = after.at(name) == newTables.at(name);
      const bool isSubjects = name == "ASIGNOMT.DBF" && after.at(name) == subjectsCatalogue;
      EXPECT_TRUE(isNew || isSubjects || after.at(name) == bytes) << name << " is cut short";
      sawNew += isNew ? 1 : 0;
    }
    // The next run clears what the ended one left, and completes.
    ASSERT_EQ(IntakeMessage(exchange.path(), kExample), kProcesoFinalizado);
    EXPECT_TRUE(FolderSnapshot(exchange.path()) == oldTables) << "a temporary is left";
  }
  RecordProperty("tables found rebuilt after an end", sawNew);
}

}  // namespace
}  // namespace tto::testing
