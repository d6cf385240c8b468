// The table store on a million rows: appending (with the header written at Close),
// walking in natural order reading fields, a Locate that scans to the last row, and
// closing an indexed table (which writes its production index).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "dbase/Table.h"

namespace {

using tto::bench::TempFolder;

// Used both as the row count and in every SetItemsProcessed, so rates are per row.
constexpr int kRows = 1'000'000;

// ASIGT's shape at level 7 (a long field name), and a level-4 table of the same kinds.
std::vector<tto::FieldDef> Schema(bool level7) {
  // Only the last field differs. GESTION fits the ten-character field names of the older dBase
  // levels, while ASIG_GESTION needs level 7.
  return {{"CASIG", tto::FieldKind::Text, 10},
          {"CGRUP", tto::FieldKind::Text, 10},
          {"TURNO", tto::FieldKind::Text, 1},
          {"HORAS", tto::FieldKind::Float, 0},
          {"NSES", tto::FieldKind::Integer, 0},
          {"SESIONES", tto::FieldKind::Text, 20},
          {"ESTAREA", tto::FieldKind::Boolean, 0},
          {level7 ? "ASIG_GESTION" : "GESTION", tto::FieldKind::Text, 10}};
}

// CASIG repeats over 1000 values, while the last field is unique per row ("G" + i), which lets
// Locate find exactly one match.
void Fill(const std::filesystem::path& folder, bool level7, int rows) {
  tto::CreateTable(folder, "ASIGT", Schema(level7));
  tto::Table table("ASIGT");
  tto::OpenTable open(table, folder);
  // Must match the name Schema chose for the same level, or SetText names a field the table lacks.
  const std::string gestion = level7 ? "ASIG_GESTION" : "GESTION";
  for (int i = 0; i < rows; ++i) {
    table.Append();
    table.SetText("CASIG", "MA" + std::to_string(i % 1000));
    table.SetText("CGRUP", "1ESO-A");
    table.SetText("TURNO", "M");
    table.SetFloat("HORAS", 2.5);
    table.SetInteger("NSES", i);
    table.SetText("SESIONES", "111");
    table.SetBoolean("ESTAREA", false);
    table.SetText(gestion, "G" + std::to_string(i));
    table.Post();
  }
  open.Close();
}

void BM_AppendMillionRows(benchmark::State& state) {
  const bool level7 = state.range(0) == 7;
  TempFolder folder;
  // Each iteration creates and fills the table again in the same folder, so both creation and
  // Close are timed.
  for (auto _ : state) Fill(folder.path(), level7, kRows);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendMillionRows)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkMillionRows(benchmark::State& state) {
  const bool level7 = state.range(0) == 7;
  TempFolder folder;
  // Filled once outside the loop, so only opening, walking and closing are timed.
  Fill(folder.path(), level7, kRows);
  for (auto _ : state) {
    tto::Table table("ASIGT");
    tto::OpenTable open(table, folder.path());
    std::size_t bytes = 0;
    std::int64_t sum = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      bytes += table.Text("CASIG").size();
      sum += table.Integer("NSES");
      // DoNotOptimize keeps the reads from being dropped, since their results are otherwise
      // unused.
      benchmark::DoNotOptimize(table.Float("HORAS"));
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
    open.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WalkMillionRows)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LocateLastOfMillionRows(benchmark::State& state) {
  TempFolder folder;
  Fill(folder.path(), true, kRows);
  // Opened once, so each iteration times the scan alone.
  tto::Table table("ASIGT");
  tto::OpenTable open(table, folder.path());
  // "G999999" is held by the final row only, so every Locate scans the whole table.
  const std::string last = "G" + std::to_string(kRows - 1);
  for (auto _ : state) {
    if (!table.Locate("ASIG_GESTION", last)) state.SkipWithError("not found");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateLastOfMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// COUNTSES's shape: appending a million rows and closing, which builds the index.
void BM_IndexedMillionRows(benchmark::State& state) {
  TempFolder folder;
  for (auto _ : state) {
    tto::CreateTable(folder.path(), "COUNTSES",
                     {{"DURACION", tto::FieldKind::Text, 10}, {"NSES", tto::FieldKind::Integer, 0}},
                     {{"NSES", "NSES"}});
    tto::Table table("COUNTSES");
    tto::OpenTable open(table, folder.path());
    for (int i = 0; i < kRows; ++i) {
      table.Append();
      table.SetText("DURACION", std::to_string(i));
      // The product is taken in 64 bits because 999999 × 7919 exceeds the int32 range. Because
      // 7919 is prime and shares no factor with 100000, each block of 100000 rows hits every key
      // once. Keys therefore arrive out of order, each ten times, for example i = 13 gives 102947
      // % 100000 = 2947.
      table.SetInteger("NSES",
                       static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % 100000));
      table.Post();
    }
    open.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_IndexedMillionRows)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
