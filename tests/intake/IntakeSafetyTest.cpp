// What another run or a planted link cannot do to the working tables: two runs on one
// exchange folder never mix two schools, and a symbolic link in a table's or an index's
// place is replaced, never written through.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ExchangeFolder.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/Unprivileged.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSchoolA = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";
const fs::path kSchoolB = fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";

std::map<std::string, std::string> TablesAfterRunOf(const fs::path& school) {
  ScratchFolder exchange;
  EXPECT_EQ(IntakeMessage(exchange.path(), school), "Proceso finalizado");
  return FolderSnapshot(exchange.path());
}

TEST(OneRunAtATime, ARunFindingTheFolderTakenTouchesNothing) {
  ScratchFolder exchange;
  ASSERT_EQ(IntakeMessage(exchange.path(), kSchoolA), "Proceso finalizado");
  const auto before = FolderSnapshot(exchange.path());
  {
    const files::FolderLock other = LockForRun(exchange.path());  // another window's run
    const std::string message = IntakeMessage(exchange.path(), kSchoolB);
    EXPECT_NE(message.find("Hay otra conversi\xF3n en curso"), std::string::npos) << message;
    EXPECT_NE(message.find(exchange.path().string()), std::string::npos) << message;
  }
  EXPECT_EQ(FolderSnapshot(exchange.path()), before);
  EXPECT_EQ(IntakeMessage(exchange.path(), kSchoolB), "Proceso finalizado");
}

// Two processes started together on one folder: whichever order they take, the folder
// ends with one school's complete tables, and a run that reports success is the one whose
// tables are there (or both succeeded, one after the other).
TEST(OneRunAtATime, TwoRunsStartedTogetherLeaveOneSchoolsCompleteTables) {
  const auto tablesA = TablesAfterRunOf(kSchoolA);
  const auto tablesB = TablesAfterRunOf(kSchoolB);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ScratchFolder exchange;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const fs::path& school : {kSchoolA, kSchoolB}) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(go[1]);
        char start;
        (void)::read(go[0], &start, 1);  // both wait for the same moment
        std::_Exit(IntakeMessage(exchange.path(), school) == "Proceso finalizado" ? 0 : 3);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);  // end of file: both start
    std::vector<bool> completed;
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      completed.push_back(WEXITSTATUS(status) == 0);
    }
    const auto after = FolderSnapshot(exchange.path());
    EXPECT_TRUE(after == tablesA || after == tablesB);
    if (completed[0] != completed[1]) {
      EXPECT_EQ(after, completed[0] ? tablesA : tablesB);
    }
    EXPECT_TRUE(completed[0] || completed[1]);
  }
}

// A link in the place of a table or of an index, pointing outside the exchange folder at
// a file or at nothing: the run replaces the link by the table and leaves the outside
// untouched; nothing is created outside the folder.
TEST(Links, ALinkInATablesOrIndexsPlaceIsReplacedNeverWrittenThrough) {
  const auto tablesB = TablesAfterRunOf(kSchoolB);
  for (const char* name : {"PROFT.DBF", "ASIGT.DBF", "COUNTSES.DBF", "COUNTSES.MDX"}) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(::testing::Message() << name << (dangling ? " dangling" : " to a file"));
      ScratchFolder exchange;
      ScratchFolder outside;
      ASSERT_EQ(IntakeMessage(exchange.path(), kSchoolA), "Proceso finalizado");
      const fs::path target = outside / "victima";
      if (!dangling) outside.Write("victima", "no tocar");
      fs::remove(exchange / name);
      fs::create_symlink(target, exchange / name);

      EXPECT_EQ(IntakeMessage(exchange.path(), kSchoolB), "Proceso finalizado");
      EXPECT_FALSE(fs::is_symlink(exchange / name));
      EXPECT_EQ(FolderSnapshot(exchange.path()), tablesB);
      if (dangling) {
        EXPECT_TRUE(fs::is_empty(outside.path()));
      } else {
        EXPECT_EQ(ReadFileBytes(target), "no tocar");
      }
    }
  }
}

// A read-only exchange folder, tried as a user who cannot write it (root could): the run
// ends with the system's reason, says that no table was rebuilt, and changes nothing.
TEST(ReadOnlyFolder, TheRunSaysWhyAndTouchesNothing) {
  const std::string schoolA = ReadFileBytes(kSchoolA);  // the child may not read the tree
  const std::string schoolB = ReadFileBytes(kSchoolB);
  EXPECT_TRUE(PassesAsUnprivilegedUser([&] {
    ScratchFolder files;
    ScratchFolder exchange;
    ASSERT_EQ(IntakeMessage(exchange.path(), files.Write("a.xml", schoolA)), "Proceso finalizado");
    const auto before = FolderSnapshot(exchange.path());
    fs::permissions(exchange.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string message = IntakeMessage(exchange.path(), files.Write("b.xml", schoolB));
    fs::permissions(exchange.path(), fs::perms::owner_all);
    EXPECT_NE(message.find("No se puede crear la tabla ASIGNOMT"), std::string::npos) << message;
    EXPECT_NE(message.find(": permiso denegado"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("\r\nNo se ha modificado ninguna tabla.")) << message;
    EXPECT_EQ(FolderSnapshot(exchange.path()), before);
  }));
}

// "No existe" only where the system says nothing is there: a folder that cannot be looked
// at or listed is told as such, with the system's reason.
TEST(UnreadableFolder, TheMessageSaysWhatTheSystemSaid) {
  struct Case {
    const char* name;
    UnreadablePathEnv::Look look;
    os::ErrorKind error;
    const char* message;
  };
  const Case cases[] = {
      {"stat, EIO", UnreadablePathEnv::kStat, os::ErrorKind::Device,
       "No se puede consultar la carpeta de intercambio"},
      {"stat, EACCES", UnreadablePathEnv::kStat, os::ErrorKind::Denied, "permiso denegado"},
      {"listing, EIO", UnreadablePathEnv::kList, os::ErrorKind::Device,
       "No se puede leer la carpeta "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntakeHarness harness;
    const fs::path school = harness.files.Write("centro.xml", ReadFileBytes(kSchoolA));
    UnreadablePathEnv unreadable(harness.exchange.path(), c.look, c.error);
    std::string message;
    {
      os::ScopedEnv scoped(unreadable);
      message = IntakeMessage(harness.exchange.path(), school);
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find("No existe"), std::string::npos) << message;
    EXPECT_EQ(FolderSnapshot(harness.exchange.path()).size(), 0u);
  }
}

}  // namespace
}  // namespace tto::testing
