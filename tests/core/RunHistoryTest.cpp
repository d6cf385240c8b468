// The history of runs keeps every byte of what it records, newest first, and only its newest
// runs once it has grown large; another folder's history under the same key is not read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/RunHistory.h"
#include "core/StateFolder.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

RunEntry Entry(int number, std::string done = {}) {
  RunEntry entry;
  entry.when = 1760000000 + number;
  entry.run = "intake";
  entry.outcome = "completed";
  entry.schoolFile = "/srv/Ordalis 2026/centro\t" + std::to_string(number) + ".xml";
  entry.codigo = "";
  entry.nombre = "IES \\ Almenara\r\ndel Valle";
  entry.done = std::move(done);
  entry.error = "";
  return entry;
}

TEST(RunHistory, KeepsEveryByteOfEachFieldNewestFirst) {
  IsolateProgramState();
  ScratchFolder exchange;
  const std::filesystem::path folder = ResolvedExchange(exchange.path());
  EXPECT_TRUE(ReadRunHistory(folder).empty());
  RunEntry without = Entry(2, "7 tablas, 10 filas");
  without.codigo.reset();
  without.outcome = "error";
  without.error = "No se puede leer";
  ASSERT_EQ(AppendRunHistory(folder, Entry(1)), "");
  ASSERT_EQ(AppendRunHistory(folder, without), "");
  const std::vector<RunEntry> runs = ReadRunHistory(folder);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].when, without.when);
  EXPECT_EQ(runs[0].outcome, "error");
  EXPECT_FALSE(runs[0].codigo);  // no code is not an empty code
  EXPECT_EQ(runs[0].error, "No se puede leer");
  EXPECT_EQ(runs[1].schoolFile, Entry(1).schoolFile);
  EXPECT_EQ(runs[1].codigo, "");
  EXPECT_EQ(runs[1].nombre, Entry(1).nombre);

  // A history whose first lines name another folder is that folder's, not this one's.
  ScratchFolder other;
  const std::filesystem::path file = ExchangeStateFolder(folder) / "history";
  std::string text = ReadFileBytes(file);
  text.replace(text.find(folder.string()), folder.string().size(), other.path().string());
  exchange.Write("copy", text);
  std::filesystem::copy_file(exchange / "copy", file,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(ReadRunHistory(folder).empty());
}

TEST(RunHistory, GrownLargeKeepsItsNewestRuns) {
  IsolateProgramState();
  ScratchFolder exchange;
  const std::filesystem::path folder = ResolvedExchange(exchange.path());
  const std::string padding(2000, 'x');
  const int count = 1200;  // some 2.4 MB of runs
  for (int i = 0; i < count; ++i) ASSERT_EQ(AppendRunHistory(folder, Entry(i, padding)), "");
  const std::filesystem::path file = ExchangeStateFolder(folder) / "history";
  EXPECT_LT(std::filesystem::file_size(file), 1u << 20);
  const std::vector<RunEntry> runs = ReadRunHistory(folder);
  ASSERT_GT(runs.size(), 200u);
  ASSERT_LT(runs.size(), 600u);
  // The newest, in order, with none missing in between.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].when, Entry(count - 1 - static_cast<int>(i)).when) << i;
  }
}

}  // namespace
}  // namespace tto::testing
