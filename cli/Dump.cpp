/*
 * Prints one dBase table as text on standard output. The table is either one in the exchange
 * folder or one given as a .DBF file. Locate turns the operand into a folder and an upper-case
 * table name. RunDump then opens the table there, has DumpTable render it and closes it before
 * printing. Any failure goes to stderr and the status is 1.
 */
#include "cli/Dump.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"
#include "cli/OutputCheck.h"
#include "cli/Where.h"
#include "core/ExchangeFolder.h"
#include "core/TableDump.h"
#include "dbase/Table.h"
#include "os/FileError.h"

namespace tto::cli {

namespace {

std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
  return text;
}

bool IsDbfName(const std::filesystem::path& path) {
  return UpperAscii(path.extension().string()) == ".DBF";
}

struct TablePlace {
  std::filesystem::path folder;
  std::string tableName;
};

// An operand with a folder in it, or ending in .dbf, is a file; anything else names a
// table of the exchange folder.
TablePlace Locate(const Invocation& invocation) {
  // For example, "datos/alumnos.dbf" gives folder "datos" and table "ALUMNOS", "x.DBF" gives
  // folder "." and "X", and "alumnos" gives the exchange folder and "ALUMNOS". The existence test
  // comes first, so a missing "datos/notas.txt" is reported as missing, not as something other
  // than a table.
  const std::filesystem::path operand = PathFromUtf8(invocation.operand);
  if (operand.has_parent_path() || IsDbfName(operand)) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(operand, ec)) {
      throw RunError("No existe el archivo " + PathToAnsi(operand));
    }
    if (!IsDbfName(operand)) {
      throw RunError("No es una tabla dBase (.DBF): " + PathToAnsi(operand));
    }
    const std::filesystem::path folder =
        operand.has_parent_path() ? operand.parent_path() : std::filesystem::path(".");
    return {folder, UpperAscii(operand.stem().string())};
  }
  const ExchangeFolder exchange = DecideExchange(invocation).folder;
  return {exchange.Resolve(), UpperAscii(invocation.operand)};
}

}  // namespace

int RunDump(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  try {
    const TablePlace place = Locate(invocation);
    Table table(place.tableName);
    OpenTable open(table, place.folder);
    const std::string text = DumpTable(table);
    // The table is closed before anything is printed, so an error thrown while closing ends the
    // run with status 1 before any dump text goes out.
    open.Close();
    out << text;
    Flush(out);
    return kExitCompleted;
  } catch (const RunError& error) {
    err << ToTerminalText(error.what()) << '\n';
  } catch (const files::FileError& error) {
    err << ToTerminalText(files::DescribeFileError(error)) << '\n';
  } catch (const std::exception& error) {
    err << error.what() << '\n';
  }
  return kExitRunError;
}

}  // namespace tto::cli
