// Times one return run (RunReturn from the click to the saved result file) on a
// solution of 100,000 and 1,000,000 rows, and on 100,000 rows with working tables ten
// times larger: the run must grow with the solution's rows, not with rows x table size.
// The tables are built once per shape in a temporary folder. Reported per row: the time
// (time_per_row) and the memory the run adds at its peak over what the process held before
// it (peak_bytes_per_row); peak_MB is the whole process's peak during the runs, which must
// stay flat as the rows grow.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/RunState.h"
#include "core/Shell.h"
#include "core/WorkingTables.h"
#include "dbase/Table.h"
#include "return/ReturnRun.h"

namespace {

using tto::bench::QuietShell;

// Creates a table and appends `rows` rows, each filled by `fill`.
template <typename FillRow>
void WriteTable(const std::filesystem::path& folder, const tto::TableSchema& schema,
                std::int64_t rows, FillRow fill) {
  tto::CreateTable(folder, schema.name, schema.fields);
  tto::Table table{schema.name};
  tto::OpenTable open(table, folder);
  for (std::int64_t i = 0; i < rows; ++i) {
    table.Append();
    fill(table, i);
    table.Post();
  }
  open.Close();
}

// One exchange folder and school file, with working tables of `scale` times a large
// secondary school and a SOLUC of `rows` rows: lessons of every group, subject, teacher,
// room and slot in turn, one task in twenty, one unplaced row in fifty.
class Fixture {
 public:
  Fixture(std::int64_t rows, int scale) {
    exchange_ = root_.path() / "ZTEMP";
    std::filesystem::create_directory(exchange_);
    schoolFile_ = root_.path() / "centro.xml";
    std::ofstream(schoolFile_)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro Codigo=\"28012345\" "
           "Nombre=\"IES Banco de Pruebas\" CursoEscolar=\"2024/2025\" Version=\"3.2\"/>\n";

    const int groups = 40 * scale, teachers = 80 * scale, rooms = 60 * scale;
    const int subjects = 120 * scale, taskTypes = 15 * scale, days = 5, slotsPerDay = 7;
    const auto code = [](char prefix, std::int64_t n) { return prefix + std::to_string(n); };

    WriteTable(exchange_, tto::working_tables::Asignomt(), subjects + taskTypes,
               [&](tto::Table& t, std::int64_t i) {
                 t.SetText("COD", code(i < subjects ? 'S' : 'T', i));
                 t.SetText("NOMBRE", "Materia " + std::to_string(i));
                 t.SetBoolean("ESTAREA", i >= subjects);
                 t.SetText("ABREV_GESTION", code('M', i));
               });
    WriteTable(exchange_, tto::working_tables::Proft(), teachers,
               [&](tto::Table& t, std::int64_t i) {
                 t.SetText("ABREV", code('P', i));
                 t.SetText("NOMBRE", "Nombre, Apellido " + std::to_string(i));
               });
    WriteTable(exchange_, tto::working_tables::Aulat(), rooms, [&](tto::Table& t, std::int64_t i) {
      t.SetText("ABREV", code('A', i));
      t.SetText("ABREV_GESTION", code('R', i));
    });
    WriteTable(exchange_, tto::working_tables::Grupost(), groups,
               [&](tto::Table& t, std::int64_t i) { t.SetText("ABREV", code('G', i)); });
    WriteTable(exchange_, tto::working_tables::Diashorast(), days * slotsPerDay,
               [&](tto::Table& t, std::int64_t i) {
                 const auto dia = std::to_string(i / slotsPerDay + 1);
                 const auto hora = std::to_string(i % slotsPerDay + 1);
                 t.SetText("DIHO", dia + hora);
                 t.SetText("DIA", dia);
                 t.SetText("HORA", hora);
                 t.SetText("HORADESDE", "08:00");
                 t.SetText("HORAHASTA", "08:55");
               });
    WriteTable(exchange_, tto::working_tables::Asigt(), 0, [](tto::Table&, std::int64_t) {});
    WriteTable(exchange_, tto::working_tables::Soluc(), rows, [&](tto::Table& t, std::int64_t i) {
      const bool task = i % 20 == 0;
      const std::string asig =
          task ? code('T', subjects + i % taskTypes) : code('S', (i * 7) % subjects);
      t.SetText("ASIG", asig);
      t.SetText("TAREA", task ? asig : "CCM");
      t.SetInteger("DIA", i % 50 == 1 ? 0 : static_cast<int>(i % days) + 1);
      t.SetFloat("HORA", static_cast<double>((i / days) % slotsPerDay + 1));
      t.SetText("CODGRUPO", code('G', (i * 3) % groups));
      t.SetText("PROF", code('P', (i * 11) % teachers));
      t.SetText("AULA", code('A', (i * 13) % rooms));
    });
  }

  const std::filesystem::path& exchange() const { return exchange_; }
  const std::filesystem::path& schoolFile() const { return schoolFile_; }

 private:
  tto::bench::TempFolder root_;  // first: the other members live in it
  std::filesystem::path exchange_;
  std::filesystem::path schoolFile_;
};

Fixture& FixtureFor(std::int64_t rows, int scale) {
  static std::map<std::pair<std::int64_t, int>, std::unique_ptr<Fixture>> fixtures;
  auto& fixture = fixtures[{rows, scale}];
  if (!fixture) fixture = std::make_unique<Fixture>(rows, scale);
  return *fixture;
}

void BM_Return(benchmark::State& benchState) {
  const std::int64_t rows = benchState.range(0);
  const int scale = static_cast<int>(benchState.range(1));
  Fixture& fixture = FixtureFor(rows, scale);
  tto::bench::ResetPeakMemory();
  const double before = tto::bench::PeakMemoryBytes();
  for (auto _ : benchState) {
    tto::RunState state;
    state.exchange = tto::ExchangeFolder(fixture.exchange());
    QuietShell shell(fixture.schoolFile());
    tto::RunReturn(state, shell);
    if (shell.last != "Proceso finalizado") {
      benchState.SkipWithError(("the run failed: " + shell.last).c_str());
      break;
    }
  }
  const double peak = tto::bench::PeakMemoryBytes();
  benchState.SetItemsProcessed(benchState.iterations() * rows);
  benchState.counters["rows"] = static_cast<double>(rows);
  // An inverted rate is seconds per unit: Google Benchmark prints it with its prefix ("1.2us").
  benchState.counters["time_per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  benchState.counters["peak_MB"] = peak / (1024.0 * 1024.0);
  benchState.counters["peak_bytes_per_row"] = (peak - before) / static_cast<double>(rows);
}

BENCHMARK(BM_Return)
    ->ArgNames({"rows", "tableScale"})
    ->Args({100'000, 1})
    ->Args({100'000, 10})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
