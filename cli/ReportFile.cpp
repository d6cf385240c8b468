#include "cli/ReportFile.h"

#include <algorithm>
#include <iostream>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/Files.h"
#include "os/OutputFile.h"

namespace tto::cli {

namespace {

namespace fs = std::filesystem;

// The return's result file beside the school file: D:\Datos\centro.xml gives
// D:\Datos\ResultadoTarvoscentro.xml.
constexpr std::string_view kResultPrefix = "ResultadoTarvos";

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  const auto identity = files::FileIdentity(a);
  return identity && identity == files::FileIdentity(b);
}

// Whether report (links followed) is the file: the same file when both exist, or the same
// name in the same folder when one does not yet.
bool IsFile(const fs::path& report, const fs::path& file) {
  const auto identity = files::FileIdentity(report);
  if (identity && identity == files::FileIdentity(file)) return true;
  return report.filename() == file.filename() && SameFolder(FolderOf(report), FolderOf(file));
}

std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
  return text;
}

bool IsTableFileName(const std::string& name) {
  const std::string upper = UpperAscii(name);
  return upper.ends_with(".DBF") || upper.ends_with(".MDX") || files::IsTemporaryName(name);
}

[[noreturn]] void Refuse(const std::string& what) {
  throw UsageError("--report sobrescribiría "_ansi + what + "; elija otro archivo");
}

}  // namespace

void RefuseReportOverRunFiles(const Invocation& invocation,
                              const std::vector<fs::path>& exchangeFolders) {
  if (!invocation.report) return;
  // A path whose links cannot be followed is left to the write, which says why.
  std::optional<fs::path> report;
  try {
    report = files::FollowLinks(*invocation.report);
  } catch (const files::FileError&) {
    return;
  }

  // undo and history have no school file.
  const bool hasSchool = invocation.command == Command::Intake ||
                         invocation.command == Command::Return ||
                         invocation.command == Command::Check;
  if (hasSchool) {
    const fs::path school = fs::absolute(invocation.operand);
    if (IsFile(*report, school)) Refuse("el archivo del centro " + PathToAnsi(school));
    const fs::path result =
        FolderOf(school) / (std::string(kResultPrefix) + school.filename().string());
    if (IsFile(*report, result)) Refuse("el archivo de resultado " + PathToAnsi(result));
  }

  if (!IsTableFileName(report->filename().string())) return;
  for (const fs::path& exchange : exchangeFolders) {
    if (SameFolder(FolderOf(*report), exchange)) {
      Refuse(PathToAnsi(report->filename()) +
             ", un archivo de las tablas de Velmora en la carpeta de intercambio " +
             PathToAnsi(exchange));
    }
  }
}

std::optional<std::string> WriteReport(const fs::path& file, std::string_view json) {
  std::cout.flush();
  try {
    WriteOutputFile(file, json, "No se puede escribir el informe %s");
  } catch (const RunError& error) {
    return error.what();
  }
  return std::nullopt;
}

}  // namespace tto::cli
