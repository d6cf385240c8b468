// A school file from arbitrary bytes, through the whole intake into a scratch exchange
// folder, then every table read back through the table component. Properties:
//   - the run ends with "Proceso finalizado" or with an error of its own (a RunError),
//     never with any other exception, a crash or undefined behaviour;
//   - no table is left held;
//   - every table in the exchange folder opens again and every field of every row reads
//     (numbers as their text says), since what we write Velmora must be able to read;
//   - a completed run leaves all seven tables.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunError.h"
#include "dbase/Table.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RunSupport.h"
#include "intake/IntakeRun.h"

namespace {

using namespace tto;
using namespace tto::fuzzing;

const std::vector<std::string_view> kTables = {"ASIGNOMT",   "PROFT",    "AULAT", "GRUPOST",
                                               "DIASHORAST", "COUNTSES", "ASIGT"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch school("intake-school");
  static const Scratch exchange("intake-exchange");
  school.Clear();
  exchange.Clear();
  const std::filesystem::path schoolFile = school.Write("centro.xml", AsText(data, size));

  const bool completed = RunCompleted(RunIntake, schoolFile, exchange.Path(), kTables);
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
