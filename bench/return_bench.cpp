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
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/BenchSupport.h"
#include "bench/Fixtures.h"
#include "core/RunState.h"
#include "core/Shell.h"
#include "return/ReturnRun.h"

namespace {

using tto::bench::QuietShell;

// One exchange folder and school file (WriteReturnFixture) in a temporary folder of its own.
class Fixture {
 public:
  Fixture(std::int64_t rows, int scale)
      : files_(tto::bench::WriteReturnFixture(root_.path(), rows, scale)) {}

  const std::filesystem::path& exchange() const { return files_.exchange; }
  const std::filesystem::path& schoolFile() const { return files_.schoolFile; }

 private:
  tto::bench::TempFolder root_;  // first: the files live in it
  tto::bench::ReturnFiles files_;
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
