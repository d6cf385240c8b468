#pragma once

// The files the benchmarks run on, written to disk: the intake's large school file and the
// return's exchange folder with its SOLUC. intake_bench and return_bench time the runs on
// them in process; make_bench_fixtures writes them for bench/windows-vs-linux, which times
// transtarvos and transtarvos.exe on the same files.

#include <cstdint>
#include <filesystem>

namespace tto::bench {

// Subjects of each group in the school file WriteSchoolFile writes.
inline constexpr int kSubjectsPerGroup = 10;

// A school file of a large school federation with `groups` groups of kSubjectsPerGroup
// subjects each; teachers, rooms and subjects grow with it, the week's sessions do not.
// 5000 groups make a file of about 3.5 MB.
void WriteSchoolFile(const std::filesystem::path& path, int groups);

// Where WriteReturnFixture put the exchange folder and the school file.
struct ReturnFiles {
  std::filesystem::path exchange;
  std::filesystem::path schoolFile;
};

// In `folder` (which must exist): an exchange folder ZTEMP with working tables of `scale`
// times a large secondary school and a SOLUC of `rows` rows (lessons of every group,
// subject, teacher, room and slot in turn, one task in twenty, one unplaced row in fifty),
// and the school file centro.xml, a root element alone.
ReturnFiles WriteReturnFixture(const std::filesystem::path& folder, std::int64_t rows, int scale);

}  // namespace tto::bench
