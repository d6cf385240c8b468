// The real thing: an intake of a large school killed with SIGKILL (as a power cut or a
// killed window would stop it) at several moments of its run. Afterwards every working
// table is either exactly as it was or completely rebuilt, and the next run clears the
// temporaries the killed one left. A check, stopped alike, leaves no scratch folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/CliRun.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The example school with its groups repeated: a school file large enough that the intake
// takes a noticeable time, most of it in ASIGT.
std::string LargeSchool() {
  const std::string school = ReadFileBytes(fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml");
  const std::size_t open = school.find("<Grupos>") + 8;
  const std::size_t close = school.find("</Grupos>");
  const std::string groups = school.substr(open, close - open);
  std::string large = school.substr(0, open);
  for (int copy = 0; copy < 60; ++copy) large += groups;
  return large + school.substr(close);
}

std::map<std::string, std::string> TableFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : FolderSnapshot(folder)) {
    if (!name.starts_with('.')) files[name] = bytes;
  }
  return files;
}

// Starts `transtarvos intake` and answers its process.
pid_t StartIntake(const fs::path& exchange, const fs::path& school) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("LC_ALL", "C", 1);
    ::execl(TTO_TRANSTARVOS, "transtarvos", "intake", "--exchange", exchange.c_str(),
            school.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  return child;
}

TEST(KilledIntake, EveryTableIsOldOrNewWhereverTheKillFalls) {
  ScratchFolder files;
  const fs::path large = files.Write("grande.xml", LargeSchool());
  const fs::path example = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";

  ScratchFolder before;
  ASSERT_EQ(
      Transtarvos("intake --exchange " + Quoted(before.path()) + " " + Quoted(example.string()))
          .status,
      0);
  const auto oldTables = TableFiles(before.path());

  ScratchFolder exchange;
  for (const auto& [name, bytes] : oldTables) exchange.Write(name, bytes);
  const auto started = Clock::now();
  const pid_t whole = StartIntake(exchange.path(), large);
  int status = 0;
  ASSERT_EQ(::waitpid(whole, &status, 0), whole);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto duration = Clock::now() - started;
  const auto newTables = TableFiles(exchange.path());
  // The repeated groups change GRUPOST and ASIGT; the other tables come out the same.
  for (const char* table : {"GRUPOST.DBF", "ASIGT.DBF"}) {
    ASSERT_TRUE(oldTables.at(table) != newTables.at(table)) << table;
  }

  // The catalogue may also hold the subjects alone: the activity types extend a copy of
  // it, so a kill between the two leaves it as the subjects built it.
  std::string noTypes = LargeSchool();
  noTypes.erase(noTypes.find("<TiposActividad>"),
                noTypes.find("</TiposActividad>") + 17 - noTypes.find("<TiposActividad>"));
  ScratchFolder subjectsOnly;
  ASSERT_EQ(Transtarvos("intake --exchange " + Quoted(subjectsOnly.path()) + " " +
                        Quoted(files.Write("materias.xml", noTypes).string()))
                .status,
            0);
  const std::string subjectsCatalogue = ReadFileBytes(subjectsOnly / "ASIGNOMT.DBF");

  int sawNew = 0;
  for (const int percent : {5, 20, 40, 60, 80, 95}) {
    SCOPED_TRACE(::testing::Message() << "killed at " << percent << "%");
    for (const auto& entry : fs::directory_iterator(exchange.path())) fs::remove(entry.path());
    for (const auto& [name, bytes] : oldTables) exchange.Write(name, bytes);
    const pid_t run = StartIntake(exchange.path(), large);
    std::this_thread::sleep_for(duration * percent / 100);
    ::kill(run, SIGKILL);
    ASSERT_EQ(::waitpid(run, &status, 0), run);

    const auto after = TableFiles(exchange.path());
    for (const auto& [name, bytes] : oldTables) {
      ASSERT_TRUE(after.contains(name)) << name;
      const bool isNew = after.at(name) == newTables.at(name);
      const bool isSubjects = name == "ASIGNOMT.DBF" && after.at(name) == subjectsCatalogue;
      EXPECT_TRUE(isNew || isSubjects || after.at(name) == bytes) << name << " is cut short";
      sawNew += isNew ? 1 : 0;
    }
    EXPECT_EQ(after.size(), oldTables.size());

    // The next run clears what the killed one left, and completes.
    ASSERT_EQ(
        Transtarvos("intake --exchange " + Quoted(exchange.path()) + " " + Quoted(example.string()))
            .status,
        0);
    EXPECT_TRUE(FolderSnapshot(exchange.path()) == oldTables) << "a temporary is left";
  }
  RecordProperty("tables found rebuilt after a kill", sawNew);
}

// Starts `transtarvos check` with its scratch folders under tmp, the signals it is sent
// with their default action (as a shell's foreground command has them).
pid_t StartCheck(const fs::path& tmp, const fs::path& school) {
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
    ::setenv("LC_ALL", "C", 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::execl(TTO_TRANSTARVOS, "transtarvos", "check", "--quiet", school.c_str(),
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  return child;
}

// Whether the check has made its scratch folder and begun writing tables into it.
bool ScratchInUse(const fs::path& tmp) {
  for (const auto& entry : fs::directory_iterator(tmp)) {
    std::error_code ec;
    if (entry.is_directory() && !fs::is_empty(entry.path(), ec)) return true;
  }
  return false;
}

TEST(KilledCheck, LeavesNoScratchFolderWhateverSignalStopsIt) {
  ScratchFolder files;
  const fs::path large = files.Write("grande.xml", LargeSchool());
  ScratchFolder tmp;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGKILL}) {
    SCOPED_TRACE(::testing::Message() << "signal " << signal);
    const pid_t run = StartCheck(tmp.path(), large);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!ScratchInUse(tmp.path()) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(run, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    // Ended by the signal itself, as the one who sent it expects.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    if (signal == SIGKILL) {
      // Nothing runs at SIGKILL: the next check removes what this one left.
      EXPECT_FALSE(fs::is_empty(tmp.path()));
      const fs::path example = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";
      ASSERT_EQ(RunCommand("TMPDIR=" + Quoted(tmp.path()) + " " + Quoted(TTO_TRANSTARVOS) +
                           " check --quiet " + Quoted(example.string()) + " > /dev/null")
                    .status,
                3);
    }
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "a scratch folder is left";
  }
}

}  // namespace
}  // namespace tto::testing
