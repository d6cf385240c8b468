#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/AnsiText.h"
#include "intake/CheckCommand.h"
#include "os/Env.h"
#include "os/TemporaryFolder.h"
#include "tests/support/FaultEnv.h"

namespace tto {
namespace {

// check writes its tables into a scratch folder under the system's temporary folder. When
// that runs out of room, the check could not run: it says so, naming the folder and TMPDIR,
// and does not predict that the intake, which writes into the exchange folder, would fail.
// Any other failure there is still the error the check found.
TEST(CheckScratchSpace, AFullTemporaryFolderIsSaidAsSuchNotAsTheIntakesFailure) {
  const std::filesystem::path school =
      std::filesystem::path(TTO_FIXTURES_DIR) / "school/realistic.xml";
  for (const os::ErrorKind error :
       {os::ErrorKind::NoSpace, os::ErrorKind::QuotaFull, os::ErrorKind::Device}) {
    SCOPED_TRACE(error);
    testing::FaultEnv fault(3, error);
    const os::ScopedEnv scope(fault);
    const SchoolCheck check = CheckSchoolFile(school);
    ASSERT_TRUE(fault.Failed());
    EXPECT_EQ(check.verdict, RunOutcome::Error);
    const bool saysNoSpace =
        check.error.starts_with(
            Utf8ToAnsi("No se ha podido hacer la comprobación: no queda espacio en la carpeta "
                       "temporal " +
                       TemporaryFolder::Base().string() + " ")) &&
        check.error.find("TMPDIR") != std::string::npos;
    EXPECT_EQ(saysNoSpace, error != os::ErrorKind::Device) << check.error;
  }
}

}  // namespace
}  // namespace tto
