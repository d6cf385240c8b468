// A school file from arbitrary bytes, through the whole intake into a scratch exchange
// folder, then every table read back through the table component. Properties:
//   - the run ends with "Proceso finalizado" or with an error of its own (a RunError),
//     never with any other exception, a crash or undefined behaviour;
//   - no table is left held;
//   - every table in the exchange folder opens again and every field of every row reads
//     (numbers as their text says), since what we write Velmora must be able to read;
//   - a completed run leaves all seven tables;
//   - `check` foretells the run: it says the intake completes exactly when it does, and
//     otherwise names the error the intake ends with (which adds only that no table
//     changed), since check runs the same builders past their errors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunError.h"
#include "core/Messages.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RunSupport.h"
#include "intake/CheckCommand.h"
#include "intake/IntakeRun.h"

namespace {

using namespace tto;
using namespace tto::fuzzing;

void RequireCheckForetold(const SchoolCheck& check, bool completed, const std::string& message) {
  if (completed) {
    Require(check.verdict == RunOutcome::Completed, "check said an intake that completed fails");
    return;
  }
  Require(check.verdict == RunOutcome::Error, "check said an intake that failed completes");
  if (message != check.error && message != check.error + messages::kNingunaTablaCambiada) {
    Fail("check names another error than the one the intake ends with:\n" + check.error + "\n" +
         message);
  }
}

const std::vector<std::string_view> kTables(working_tables::kIntakeTables.begin(),
                                            working_tables::kIntakeTables.end());

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch school("intake-school");
  static const Scratch exchange("intake-exchange");
  // check's scratch tables go where the run's do, in memory where there is room for them.
  static const Scratch checkTemporary("check-temporary");
  static const bool checkInScratch = ::setenv("TMPDIR", checkTemporary.Path().c_str(), 1) == 0;
  (void)checkInScratch;
  school.Clear();
  exchange.Clear();
  const std::filesystem::path schoolFile = school.Write("centro.xml", AsText(data, size));

  const SchoolCheck check = CheckSchoolFile(schoolFile);
  std::string message;
  const bool completed = RunCompleted(RunIntake, schoolFile, exchange.Path(), kTables, &message);
  RequireCheckForetold(check, completed, message);
  for (std::string_view name : kTables) {
    Table table{std::string(name)};
    if (!std::filesystem::exists(exchange / (std::string(name) + ".DBF"))) {
      Require(!completed, "a completed intake left a table missing");
      continue;
    }
    try {
      table.Open(exchange.Path());
      for (const auto& row : ReadEveryField(table)) {
        for (const std::string& value : row) {
          Require(value != "<no se lee>", "a field the intake wrote does not read");
        }
      }
      table.Close();
    } catch (const RunError& error) {
      Fail(std::string("a table the intake wrote does not read back: ") + error.what());
    }
  }
  return 0;
}
