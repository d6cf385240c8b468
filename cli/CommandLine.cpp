/*
 * Turns the words after the program name into an Invocation: a command named by its English word
 * or Spanish alias, its options, and at most one operand. Anything that forms no command throws
 * UsageError with a message in program text. A first pass finds --help and --version anywhere
 * before "--". Then each option is checked against the command it was given to, and the operands
 * against what that command takes. HelpText builds the usage text, whose line shapes the bash
 * completion reads.
 */
#include "cli/CommandLine.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "cli/Where.h"

namespace tto::cli {

namespace {

// --- The commands' words --------------------------------------------------------------

// A command's words: its name, and the Spanish word for it (empty when it has none), which
// does the same. exportar and importar are the window's buttons (Exportar a Velmora,
// Importar de Velmora), so that a person who knows the window guesses them.
struct CommandWords {
  Command command;
  std::string_view name;
  // An empty alias never matches, because CommandNamed skips it; dump, where and install-bridge
  // can be typed only by name.
  std::string_view alias;
};

// Each command has one row, so the first-match loops in NameOf and CommandNamed agree. Help and
// Version have no row: they are reached only through --help and --version, and NameOf gives them
// an empty name.
constexpr std::array kCommands = {
    CommandWords{Command::Intake, "intake", "exportar"},
    CommandWords{Command::Return, "return", "importar"},
    CommandWords{Command::Check, "check", "comprobar"},
    CommandWords{Command::Undo, "undo", "deshacer"},
    CommandWords{Command::History, "history", "historial"},
    CommandWords{Command::Dump, "dump", {}},
    CommandWords{Command::Where, "where", {}},
    CommandWords{Command::InstallBridge, "install-bridge", {}},
};

// The command's own name, for messages.
std::string NameOf(Command command) {
  for (const CommandWords& words : kCommands) {
    if (words.command == command) return std::string(words.name);
  }
  return {};
}

// A word the person typed, inside a message (program text).
std::string Typed(std::string_view utf8) {
  // The typed word is UTF-8 and is converted so it can be joined to other program text; "foo"
  // becomes «foo» with ANSI guillemets.
  return "«"_ansi + Utf8ToAnsi(utf8) + "»"_ansi;
}

Command CommandNamed(const std::string& word) {
  for (const CommandWords& words : kCommands) {
    // Matching is exact and case-sensitive: "Intake" or "EXPORTAR" is an unknown command.
    if (word == words.name || (!words.alias.empty() && word == words.alias)) return words.command;
  }
  throw UsageError("orden desconocida " + Typed(word));
}

// --- Options ----------------------------------------------------------------------------

constexpr std::string_view kExchangeOption = "--exchange";
constexpr std::string_view kReportOption = "--report";

// --quiet and --all are accepted only by these four commands; --report also by history.
bool TakesSummaryOptions(Command command) {
  return command == Command::Intake || command == Command::Return || command == Command::Check ||
         command == Command::Undo;
}

// --report: the summary of a run, or history's list.
bool TakesReport(Command command) {
  return TakesSummaryOptions(command) || command == Command::History;
}

// undo's operand: the number of a kept generation, as history lists them (from 1).
bool IsGenerationNumber(const std::string& text) {
  // Takes 1 to 6 decimal digits with at least one non-zero digit. So "12" and "007" pass, while
  // "", "0", "000", "-1" and "1234567" fail.
  return !text.empty() && text.size() <= 6 &&
         text.find_first_not_of("0123456789") == std::string::npos &&
         text.find_first_not_of('0') != std::string::npos;
}

// An option with a value, as "--name VALUE" or "--name=VALUE"; answers whether the argument
// is that option. what is program text ("una carpeta").
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
                 std::string_view what, std::optional<std::string>& value) {
  const std::string& argument = arguments[i];
  // The separate form takes the next argument whatever it looks like and advances i so the
  // caller's loop skips it: "--report -q" gives the value "-q".
  if (argument == name) {
    if (i + 1 == arguments.size())
      throw UsageError(std::string(name) + " necesita " + std::string(what));
    value = arguments[++i];
    return true;
  }
  // The "=" form can yield an empty value, which callers reject. A longer word such as "--reportx"
  // matches neither form and ends as an unknown option.
  if (argument.starts_with(std::string(name) + "=")) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Never returns. The optional reason follows a colon, as in "--exchange no sirve para check: no
// toca ninguna tabla".
void RefuseOption(std::string_view option, Command command, std::string_view why = {}) {
  std::string text = std::string(option) + " no sirve para " + NameOf(command);
  if (!why.empty()) text += ": " + std::string(why);
  throw UsageError(text);
}

// What the command's one operand is, for "falta ..." (program text).
std::string OperandName(Command command) {
  switch (command) {
    case Command::Dump:
      return "la tabla o el archivo .DBF";
    case Command::InstallBridge:
      return "la carpeta de Velmora";
    default:
      break;
  }
  // intake, return and check all take the school file.
  return "el archivo del centro";
}

}  // namespace

Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
  // This pass beats every other check, so "intake --bogus --help" prints help, and so does
  // "--help" given as a --report value. Scanning stops at "--", so "intake -- --help" leaves
  // --help as an operand.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return Invocation{};  // Command::Help
    if (argument == "--version") {
      Invocation version;
      version.command = Command::Version;
      return version;
    }
  }
  if (arguments.empty()) throw UsageError("falta la orden");

  Invocation invocation;
  // The command must come first: in "--quiet intake" the word "--quiet" is tried as a command name
  // and fails.
  invocation.command = CommandNamed(arguments[0]);
  const Command command = invocation.command;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Empty words, a lone "-" and everything after "--" are operands. An empty operand is caught
    // by the operand checks below.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> value;
    // Repeating --quiet or --all only sets the flag again, while --report and --exchange may
    // appear once.
    if (argument == "--quiet" || argument == "-q") {
      if (!TakesSummaryOptions(command)) RefuseOption("--quiet", command);
      invocation.quiet = true;
    } else if (argument == "--all") {
      if (!TakesSummaryOptions(command)) RefuseOption("--all", command);
      invocation.allExamples = true;
    } else if (OptionValue(arguments, i, kReportOption, "un archivo", value)) {
      // Whether the command accepts the option is checked before duplicates and empty values, so
      // the refusal names the option even when it is repeated.
      if (!TakesReport(command)) RefuseOption(kReportOption, command);
      if (invocation.report) throw UsageError("--report está dos veces"_ansi);
      if (value->empty()) throw UsageError("--report necesita un archivo");
      invocation.report = PathFromUtf8(*value);
    } else if (OptionValue(arguments, i, kExchangeOption, "una carpeta", value)) {
      // --exchange is refused only for install-bridge and check; every other command, help and
      // version aside, accepts it.
      if (command == Command::InstallBridge) RefuseOption(kExchangeOption, command);
      if (command == Command::Check) {
        RefuseOption(kExchangeOption, command, "no toca ninguna tabla");
      }
      if (invocation.exchange) throw UsageError("--exchange está dos veces"_ansi);
      if (value->empty()) throw UsageError("--exchange necesita una carpeta");
      invocation.exchange = PathFromUtf8(*value);
    } else {
      throw UsageError("opción desconocida "_ansi + Typed(argument));
    }
  }

  // where and history take no operand, so the first extra word is named in the error.
  if (command == Command::Where || command == Command::History) {
    if (!operands.empty()) throw UsageError("sobra el argumento " + Typed(operands[0]));
    return invocation;
  }
  // undo takes zero or one generation number. Without one, operand is left as the Invocation
  // default.
  if (command == Command::Undo) {
    if (operands.size() > 1) throw UsageError("sobra el argumento " + Typed(operands[1]));
    if (!operands.empty() && !IsGenerationNumber(operands[0])) {
      throw UsageError(Typed(operands[0]) +
                       " no es el número de una copia de las tablas (véalas con "
                       "«transtarvos history»)"_ansi);
    }
    if (!operands.empty()) invocation.operand = operands[0];
    return invocation;
  }
  // The remaining commands (intake, return, check, dump, install-bridge) need exactly one operand.
  // An empty one, as from "", gets its own message.
  if (operands.empty()) throw UsageError("falta " + OperandName(command));
  if (operands.size() > 1) throw UsageError("sobra el argumento " + Typed(operands[1]));
  if (operands[0].empty())
    throw UsageError("falta " + OperandName(command) + ": el nombre está vacío"_ansi);
  invocation.operand = operands[0];
  return invocation;
}

// Short enough to read in one screen: each command with its options and what it does, the
// options, the exit statuses, and where the whole story is. The usage lines are read by the
// bash completion: "  transtarvos NAME[|ALIAS] OPERAND", its options on the lines below.
std::string HelpText() {
  // Lines end in CR LF like the rest of the program text; ToTerminalText turns each pair into one
  // newline when the text is printed. The install-bridge usage and the --exchange lines come from
  // other helpers, and each is spliced in at its place among the usage lines and options.
  return "transtarvos: pasa los datos de un centro entre Ordalis y Velmora.\r\n"
         "\r\n"
         "Uso:\r\n"
         "  transtarvos intake|exportar CENTRO.xml\r\n"
         "      [--exchange CARPETA] [--quiet] [--all] [--report ARCHIVO]\r\n"
         "      Exportar a Velmora: rehace sus tablas de trabajo con el archivo del\r\n"
         "      centro.\r\n"
         "  transtarvos return|importar CENTRO.xml\r\n"
         "      [--exchange CARPETA] [--quiet] [--all] [--report ARCHIVO]\r\n"
         "      Importar de Velmora: escribe ResultadoTarvosCENTRO.xml junto al archivo\r\n"
         "      del centro, con el horario de la tabla SOLUC.\r\n"
         "  transtarvos check|comprobar CENTRO.xml\r\n"
         "      [--quiet] [--report ARCHIVO]\r\n"
         "      Lista todo lo que una exportación encontraría: errores, y códigos que\r\n"
         "      quitaría, renumeraría, acortaría o cortaría. No toca ninguna tabla.\r\n"
         "  transtarvos undo|deshacer [N]\r\n"
         "      [--exchange CARPETA] [--quiet] [--all] [--report ARCHIVO]\r\n"
         "      Deshacer la última exportación: repone las tablas que sustituyó (o la\r\n"
         "      copia N), todas o ninguna; las de ahora se guardan a su vez.\r\n"
         "  transtarvos history|historial\r\n"
         "      [--exchange CARPETA] [--report ARCHIVO]\r\n"
         "      Lista las copias guardadas de las tablas y los procesos, lo último\r\n"
         "      primero.\r\n"
         "  transtarvos dump TABLA|ARCHIVO.DBF\r\n"
         "      [--exchange CARPETA]\r\n"
         "      Muestra una tabla: sus campos (nombre, tipo, ancho, decimales) y filas.\r\n"
         "  transtarvos where\r\n"
         "      [--exchange CARPETA]\r\n"
         "      Dice qué carpeta de intercambio usan las demás órdenes, y por qué.\r\n"_ansi +
         std::string(InstallBridgeHelp()) +
         "  transtarvos --help | --version\r\n"
         "\r\n"
         "Opciones:\r\n" +
         std::string(ExchangeOptionHelp()) +
         "  --quiet, -q         solo el mensaje final, sin el resumen\r\n"
         "  --all               en el resumen, todos los ejemplos de cada aviso, no solo\r\n"
         "                      los 3 primeros (check los muestra siempre todos)\r\n"
         "  --report ARCHIVO    además, el resumen en JSON, con todos los ejemplos (para\r\n"
         "                      history, la lista);\r\n"
         "                      nunca sobre el archivo del centro, su resultado ni una\r\n"
         "                      tabla de Velmora\r\n"
         "\r\n"
         "Estado de salida:\r\n"
         "  0   terminado (\"Proceso finalizado\"); check: nada que avisar\r\n"
         "  1   error, explicado en la salida de errores\r\n"
         "  2   no existe el archivo del centro o, para return, la tabla SOLUC\r\n"
         "  3   check: la exportación terminaría, con avisos\r\n"
         "  4   terminado, pero no se pudo escribir el resumen o el informe --report\r\n"
         "  64  los argumentos no forman ninguna orden\r\n"
         "\r\n"
         "Más: man transtarvos (en español: man -L es transtarvos).\r\n"_ansi;
}

}  // namespace tto::cli
