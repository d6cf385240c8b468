// SOLUC and the working tables from arbitrary bytes, through the whole return. Properties:
//   - the run ends completed or with an error of its own (a RunError), never with any
//     other exception, a crash or undefined behaviour;
//   - no table is left held;
//   - a completed run leaves a result file that loads again with a Centro root and one
//     horario; a failed run leaves the school folder as it was (no result file, no
//     temporary file).
// Input: SOLUC.DBF, then ASIGNOMT, PROFT, AULAT, GRUPOST, DIASHORAST and ASIGT (.DBF), then
// the school file, each after the file marker; a table the input does not reach is
// missing, and a missing school file is a small valid one (fuzz/README.md).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/WorkingTables.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RunSupport.h"
#include "return/ReturnRun.h"
#include "xml/XmlDocument.h"

namespace {

using namespace tto;
using namespace tto::fuzzing;

namespace tables = working_tables;
// SOLUC and the working tables the return reads.
const std::vector<std::string_view> kTables = {
    tables::kSoluc,   tables::kAsignomt,   tables::kProft, tables::kAulat,
    tables::kGrupost, tables::kDiashorast, tables::kAsigt};

constexpr std::string_view kSchool =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Centro Codigo=\"1\" Nombre=\"IES\" CursoEscolar=\"2026\" Version=\"1\"/>\n";

std::vector<std::string> FolderFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch school("return-school");
  static const Scratch exchange("return-exchange");
  school.Clear();
  exchange.Clear();
  const auto files = SplitFiles(AsText(data, size), kTables.size() + 1);
  for (std::size_t i = 0; i < kTables.size(); ++i) {
    if (files[i]) exchange.Write(std::string(kTables[i]) + ".DBF", *files[i]);
  }
  const std::filesystem::path schoolFile =
      school.Write("centro.xml", files.back() ? *files.back() : kSchool);

  const bool completed = RunCompleted(RunReturn, schoolFile, exchange.Path(), kTables);
  if (!completed) {
    Require(FolderFiles(school.Path()) == std::vector<std::string>{"centro.xml"},
            "a failed return left a file beside the school file");
    return 0;
  }
  Require(FolderFiles(school.Path()) ==
              std::vector<std::string>{"ResultadoTarvoscentro.xml", "centro.xml"},
          "a completed return left other files than its result beside the school file");
  XmlDocument result;
  result.Load(school / "ResultadoTarvoscentro.xml");
  Require(result.SelectNodes("/Centro/horario").Count() == 1,
          "the result file does not load again as a Centro with one horario");
  return 0;
}
