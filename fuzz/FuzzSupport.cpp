/*
 * Implements the helpers the fuzz targets share. Scratch owns one folder per process, named with
 * the process id, which targets clear between inputs and write input files into; ReadBytes reads
 * files back. SplitFiles cuts one input into several files at kFileMarker. FuzzShell records
 * messages and, when called while an exception is being handled, fails on any exception that is
 * not a RunError. ReadEveryField and RequireTablesFree check that tables read consistently and are
 * released after a run, and every failed check ends in Fail.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/RunError.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "winrules/Conversions.h"

namespace tto::fuzzing {

namespace fs = std::filesystem;

void Fail(std::string_view what) {
  // %.*s prints the view by length, since a string_view need not end in a null byte.
  std::fprintf(stderr, "\n*** property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  // abort raises SIGABRT, which libFuzzer reports as a crash and keeps the input for.
  std::abort();
}

Scratch::Scratch(std::string_view name) {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  // The process id keeps the folders of fuzz processes running at the same time apart.
  path_ = base / ("tto-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
  // Removes whatever an earlier process with the same id left before starting empty.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

Scratch::~Scratch() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void Scratch::Clear() const {
  // Empties the folder but keeps it, so Path() stays valid across inputs.
  for (const fs::directory_entry& entry : fs::directory_iterator(path_))
    fs::remove_all(entry.path());
}

fs::path Scratch::Write(std::string_view name, std::string_view bytes) const {
  const fs::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream failed and aborts, rather than running the target on
  // a missing file.
  if (!out) Fail("cannot write the scratch file " + file.string());
  return file;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::optional<std::string_view>> SplitFiles(std::string_view input, std::size_t count) {
  std::vector<std::optional<std::string_view>> files(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Example with count 3 and input "A\n--TTO-FILE--\nB": "A" is taken, the prefix up to "B" is
    // dropped, "B" has no marker and ends the loop, and the third entry stays nullopt.
    const std::size_t marker = input.find(kFileMarker);
    // Text after more than count markers is dropped, because the last file stops at its own
    // marker.
    files[i] = input.substr(0, marker);
    if (marker == std::string_view::npos) break;
    input.remove_prefix(marker + kFileMarker.size());
  }
  return files;
}

void FuzzShell::ShowMessage(std::string_view ansiText, MessageKind) {
  messages.emplace_back(ansiText);
  // Non-null only while a catch is running; a plain message is just recorded.
  const std::exception_ptr error = std::current_exception();
  if (!error) return;
  try {
    // Rethrowing is the way to learn the stored exception's type.
    std::rethrow_exception(error);
  } catch (const RunError&) {
  } catch (const std::exception& other) {
    Fail(std::string("a run ended with an error that is not a RunError: ") + other.what());
  } catch (...) {
    Fail("a run ended with an unknown exception");
  }
}

std::vector<std::vector<std::string>> ReadEveryField(Table& table) {
  const std::vector<FieldInfo> fields = table.Fields();
  std::vector<std::vector<std::string>> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      (void)table.IsBlank(fields[i].name);
      try {
        row.push_back(table.Text(i));
      } catch (const RunError&) {
        // The number checks below are skipped for a field whose text does not read.
        row.emplace_back("<no se lee>");  // a numeric field whose text is no number
        continue;
      }
      const char type = fields[i].type;
      // Only these field types are numeric; any other field is checked only as text.
      if (type != 'N' && type != 'F' && type != 'I' && type != '+' && type != 'O') continue;
      // A number reads as the text FloatToStr gives it: both reads must name one number.
      const double number = table.Float(i);
      if (row.back().empty()) {
        Require(number == 0, "an empty numeric field reads as a number other than 0");
      } else if (std::isfinite(number)) {
        Require(row.back() == FloatToStr(number),
                "a numeric field's text is not FloatToStr of its number");
      }
      try {
        (void)table.Integer(i);
      } catch (const RunError&) {
        // Not every number is an integer.
      }
    }
  }
  return rows;
}

void RequireTablesFree(const fs::path& folder, const std::vector<std::string_view>& tables) {
  for (std::string_view table : tables) {
    // Both the table and its index file must be released.
    for (const char* extension : {".DBF", ".MDX"}) {
      const fs::path file = FindFileIgnoringCase(folder, std::string(table) + extension);
      // An empty path means the file does not exist, which counts as free.
      if (!file.empty() && files::IsHeld(file)) Fail("a run left " + file.string() + " held");
    }
  }
}

}  // namespace tto::fuzzing
