// A real school's intake under the locales of users whose machines write decimals with a
// point: the school file's loads ("04,00") are read with a comma all the same.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/intake/IntakeHarness.h"
#include "tests/support/UserLocale.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSchool = fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml";

TEST(SchoolDecimals, EveryLocaleBuildsTheSameTables) {
  ScratchFolder spanish;
  {
    const ScopedUserLocale user("es_ES");
    ASSERT_EQ(IntakeMessage(spanish.path(), kSchool), "Proceso finalizado");
  }
  const auto tables = FolderSnapshot(spanish.path());
  for (const char* locale : {"en_US", "es_MX"}) {
    SCOPED_TRACE(locale);
    const ScopedUserLocale user(locale);
    ScratchFolder exchange;
    EXPECT_EQ(IntakeMessage(exchange.path(), kSchool), "Proceso finalizado");
    EXPECT_EQ(FolderSnapshot(exchange.path()), tables);
  }
}

}  // namespace
}  // namespace tto::testing
