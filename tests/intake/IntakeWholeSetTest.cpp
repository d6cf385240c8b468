// Velmora reads its working tables as one set, so an intake changes all of them or none:
// an error found by any builder, a table another program has open, or a folder without
// hard links never leaves some tables new and the rest old.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <string>

#include "os/Env.h"
#include "tests/intake/IntakeHarness.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/HeldOpen.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kOldSchool = fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";
const fs::path kNewSchool = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";

// The example school with one change that a builder finds part-way.
std::string Changed(std::string_view from, std::string_view to) {
  std::string school = ReadFileBytes(kNewSchool);
  const std::size_t at = school.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return school.replace(at, from.size(), to);
}

TEST(IntakeWholeSet, AnErrorInAnyBuilderLeavesEveryTableAsItWas) {
  struct Case {
    const char* builder;
    std::string school;
    const char* error;
  };
  // Each found by a builder after others have written their tables.
  const Case cases[] = {
      {"groups", Changed("CodigoEnsenanza=", "X="), "CodigoEnsenanza"},
      {"time slots, day", Changed("<Sesion Dia=\"L\"", "<Sesion Dia=\"Q\""), "Q"},
      {"time slots, hour", Changed("HoraInicio=\"09:25\"", "HoraInicio=\"ab:cd\""), "'ab'"},
      {"loads", Changed("Horas=\"04,00\"", "Horas=\"tres\""), "'tres'"},
  };
  ScratchFolder before;
  ASSERT_EQ(IntakeMessage(before.path(), kOldSchool), "Proceso finalizado");
  const auto oldTables = FolderSnapshot(before.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builder);
    ScratchFolder exchange;
    for (const auto& [name, bytes] : oldTables) exchange.Write(name, bytes);
    ScratchFolder files;
    const std::string message = IntakeMessage(exchange.path(), files.Write("centro.xml", c.school));
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("No se ha modificado ninguna tabla.")) << message;
    EXPECT_EQ(FolderSnapshot(exchange.path()), oldTables);
  }
}

TEST(IntakeWholeSet, ATableAnotherProgramHasOpenStopsTheIntakeBeforeAnyTableChanges) {
  ScratchFolder exchange;
  ASSERT_EQ(IntakeMessage(exchange.path(), kOldSchool), "Proceso finalizado");
  const auto before = FolderSnapshot(exchange.path());
  // ASIGT, the last table built: a check when its turn came would be too late.
  std::string message;
  {
    const HeldOpen holder(exchange / "ASIGT.DBF", O_RDWR);
    message = IntakeMessage(exchange.path(), kNewSchool);
  }
  EXPECT_NE(message.find("La tabla ASIGT ("), std::string::npos) << message;
  EXPECT_NE(message.find("en uso por otro programa ("), std::string::npos) << message;
  EXPECT_EQ(FolderSnapshot(exchange.path()), before);
  EXPECT_EQ(IntakeMessage(exchange.path(), kNewSchool), "Proceso finalizado");
}

// FAT and exFAT folders (a Wine prefix on a USB stick) have no hard links: every intake
// after the first must work there as the first did.
TEST(IntakeWholeSet, WorksWhereTheFileSystemHasNoHardLinks) {
  NoHardLinksEnv noLinks;
  os::ScopedEnv scoped(noLinks);
  ScratchFolder exchange;
  ASSERT_EQ(IntakeMessage(exchange.path(), kOldSchool), "Proceso finalizado");
  ASSERT_EQ(IntakeMessage(exchange.path(), kNewSchool), "Proceso finalizado");
  ScratchFolder fresh;
  ASSERT_EQ(IntakeMessage(fresh.path(), kNewSchool), "Proceso finalizado");
  const auto tables = FolderSnapshot(exchange.path());
  for (const auto& [name, bytes] : FolderSnapshot(fresh.path())) {
    // Same rows as a first intake (the header's date byte aside).
    EXPECT_EQ(tables.at(name).substr(32), bytes.substr(32)) << name;
  }
}

}  // namespace
}  // namespace tto::testing
