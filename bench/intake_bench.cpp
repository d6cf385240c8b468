// The whole intake run on a generated school file of a large school federation: thousands
// of groups and tens of thousands of subject elements. Every builder's work should grow
// with the file, not with groups times subjects: doubling the file should roughly double
// the time. Reported per megabyte of school file: the time (time_per_MB) and the process's
// peak memory during the runs over the file's size (peak_bytes_per_file_byte); 5000 groups
// make a school file of about 3.5 MB.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/Fixtures.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Shell.h"
#include "intake/IntakeRun.h"

namespace {

using tto::bench::kSubjectsPerGroup;
using tto::bench::QuietShell;
using tto::bench::TempFolder;

void BM_Intake(benchmark::State& benchState) {
  const int groups = static_cast<int>(benchState.range(0));
  TempFolder folder;
  const std::filesystem::path school = folder.path() / "centro.xml";
  const std::filesystem::path exchange = folder.path() / "ZTEMP";
  std::filesystem::create_directory(exchange);
  tto::bench::WriteSchoolFile(school, groups);
  // Each intake records itself in the state folder: the bench's own, not the person's.
  ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);

  tto::RunState state;
  state.exchange = tto::ExchangeFolder(exchange);
  QuietShell shell(school);
  tto::bench::ResetPeakMemory();
  for (auto _ : benchState) {
    tto::RunIntake(state, shell);
    if (shell.last != tto::messages::kProcesoFinalizado) {
      benchState.SkipWithError(("intake failed: " + shell.last).c_str());
      break;
    }
  }
  benchState.counters["groups"] = groups;
  benchState.counters["subjects"] = groups * kSubjectsPerGroup;
  const double fileBytes = static_cast<double>(std::filesystem::file_size(school));
  benchState.counters["file_MB"] = fileBytes / (1024.0 * 1024.0);
  // An inverted rate is seconds per unit: Google Benchmark prints it with its prefix ("41ms").
  benchState.counters["time_per_MB"] = benchmark::Counter(
      fileBytes / (1024.0 * 1024.0),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  benchState.counters["peak_bytes_per_file_byte"] = tto::bench::PeakMemoryBytes() / fileBytes;
  benchState.SetComplexityN(groups * kSubjectsPerGroup);
}

BENCHMARK(BM_Intake)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(5000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
