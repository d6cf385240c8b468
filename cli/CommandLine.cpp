#include "cli/CommandLine.h"

#include <optional>
#include <string_view>

#include "base/AnsiText.h"
#include "cli/Where.h"

namespace tto::cli {

namespace {

constexpr std::string_view kExchangeOption = "--exchange";
constexpr std::string_view kReportOption = "--report";

bool TakesSummaryOptions(Command command) {
  return command == Command::Intake || command == Command::Return || command == Command::Check ||
         command == Command::Undo;
}

bool TakesReport(Command command) {
  return TakesSummaryOptions(command) || command == Command::History;
}

// undo's generation: a number from 1, as `history` lists them.
bool IsGenerationNumber(const std::string& text) {
  return !text.empty() && text.size() <= 6 &&
         text.find_first_not_of("0123456789") == std::string::npos &&
         text.find_first_not_of('0') != std::string::npos;
}

// An option with a value, as "--name VALUE" or "--name=VALUE"; answers whether the argument
// is that option.
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
                 std::string_view what, std::optional<std::string>& value) {
  const std::string& argument = arguments[i];
  if (argument == name) {
    if (i + 1 == arguments.size())
      throw UsageError(std::string(name) + " needs " + std::string(what));
    value = arguments[++i];
    return true;
  }
  if (argument.starts_with(std::string(name) + "=")) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

Command CommandNamed(const std::string& word) {
  if (word == "intake") return Command::Intake;
  if (word == "return") return Command::Return;
  if (word == "check") return Command::Check;
  if (word == "undo") return Command::Undo;
  if (word == "history") return Command::History;
  if (word == "dump") return Command::Dump;
  if (word == "where") return Command::Where;
  if (word == "install-bridge") return Command::InstallBridge;
  throw UsageError("unknown command '" + word + "'");
}

}  // namespace

Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return {Command::Help, {}, {}, false, {}};
    if (argument == "--version") return {Command::Version, {}, {}, false, {}};
  }
  if (arguments.empty()) throw UsageError("missing command");

  Invocation invocation;
  invocation.command = CommandNamed(arguments[0]);
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> value;
    if (argument == "--quiet" || argument == "-q") {
      if (!TakesSummaryOptions(invocation.command)) throw UsageError("--quiet does not apply here");
      invocation.quiet = true;
    } else if (OptionValue(arguments, i, kReportOption, "a file", value)) {
      if (!TakesReport(invocation.command)) throw UsageError("--report does not apply here");
      if (invocation.report) throw UsageError("--report given twice");
      if (value->empty()) throw UsageError("--report needs a file");
      invocation.report = PathFromUtf8(*value);
    } else if (OptionValue(arguments, i, kExchangeOption, "a folder", value)) {
      if (invocation.exchange) throw UsageError("--exchange given twice");
      if (value->empty()) throw UsageError("--exchange needs a folder");
      invocation.exchange = PathFromUtf8(*value);
    } else {
      throw UsageError("unknown option '" + argument + "'");
    }
  }

  if (invocation.command == Command::InstallBridge && invocation.exchange) {
    throw UsageError("--exchange does not apply to install-bridge");
  }
  if (invocation.command == Command::Check && invocation.exchange) {
    throw UsageError("--exchange does not apply to check: it touches no table");
  }
  if (invocation.command == Command::Where || invocation.command == Command::History) {
    if (!operands.empty()) throw UsageError("unexpected argument '" + operands[0] + "'");
    return invocation;
  }
  if (invocation.command == Command::Undo) {
    if (operands.size() > 1) throw UsageError("unexpected argument '" + operands[1] + "'");
    if (!operands.empty() && !IsGenerationNumber(operands[0])) {
      throw UsageError("'" + operands[0] +
                       "' is not a number of kept tables (see 'transtarvos history')");
    }
    if (!operands.empty()) invocation.operand = operands[0];
    return invocation;
  }
  const char* what = invocation.command == Command::Dump            ? "a table name or .DBF file"
                     : invocation.command == Command::InstallBridge ? "Velmora's folder"
                                                                    : "the school file";
  if (operands.empty()) throw UsageError(std::string("missing ") + what);
  if (operands.size() > 1) throw UsageError("unexpected argument '" + operands[1] + "'");
  if (operands[0].empty()) throw UsageError(std::string("empty name for ") + what);
  invocation.operand = operands[0];
  return invocation;
}

std::string HelpText() {
  return "Usage:\n"
         "  transtarvos intake [--exchange DIR] [--quiet] [--report FILE] SCHOOL.xml\n"
         "      rebuild Velmora's working tables from an Ordalis school file\n"
         "  transtarvos return [--exchange DIR] [--quiet] [--report FILE] SCHOOL.xml\n"
         "      write ResultadoTarvosSCHOOL.xml beside the school file from Velmora's\n"
         "      solution table SOLUC\n"
         "  transtarvos check [--quiet] [--report FILE] SCHOOL.xml\n"
         "      list every problem an intake of the school file would meet and every\n"
         "      code it would drop, renumber, shorten or cut; touches no table\n"
         "  transtarvos undo [--exchange DIR] [--quiet] [--report FILE] [N]\n"
         "      put back the tables the last intake (or generation N) replaced, whole;\n"
         "      the tables it replaces are kept in turn, so an undo can be undone\n"
         "  transtarvos history [--exchange DIR] [--report FILE]\n"
         "      list the kept generations of tables and every run, newest first\n"
         "  transtarvos dump [--exchange DIR] TABLE|FILE\n"
         "      print a table: its fields (name, type, width, decimals), then its rows;\n"
         "      TABLE is a table of the exchange folder (PROFT, soluc, ...), FILE a path\n"
         "      to a .DBF file\n"
         "  transtarvos where [--exchange DIR]\n"
         "      print the exchange folder the other commands would use, and which rule\n"
         "      chose it\n" +
         std::string(InstallBridgeHelp()) +
         "  transtarvos --help | --version\n"
         "\n"
         "Options:\n" +
         std::string(ExchangeOptionHelp()) +
         "  --quiet, -q     print only the run's message, not its summary\n"
         "  --report FILE   also write the summary (for history, the list) as JSON to\n"
         "                  FILE: a file (replaced whole, through links), a pipe or a device\n"
         "                  such as /dev/stdout; never the school file, its result file or\n"
         "                  a table of Velmora's\n"
         "\n"
         "Exit status:\n"
         "  0   the run completed (\"Proceso finalizado\"), the table was printed, or\n"
         "      check found nothing to note\n"
         "  1   the run ended (or, for check, an intake would end) with an error, or the\n"
         "      table or text printed could not be written\n"
         "  2   the school file, or for return the solution table SOLUC, does not exist\n"
         "  3   check: an intake would complete, with notes\n"
         "  4   the run completed (or check ran), but its --report or its summary could\n"
         "      not be written; stderr says why\n"
         "  64  the arguments make no call\n";
}

}  // namespace tto::cli
