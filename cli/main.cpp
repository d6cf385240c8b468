#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "cli/CliShell.h"
#include "cli/CommandLine.h"
#include "cli/Dump.h"
#include "cli/History.h"
#include "cli/InstallBridge.h"
#include "cli/OutputCheck.h"
#include "cli/Report.h"
#include "cli/ReportFile.h"
#include "cli/Where.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/RunSteps.h"
#include "intake/CheckCommand.h"
#include "intake/IntakeRun.h"
#include "intake/UndoRun.h"
#include "os/ProgramArguments.h"
#include "return/ReturnRun.h"

// transtarvos: the command-line front end for administrators and scripts.

namespace {

// The summary after the message of a completed run (a check's notes whatever its verdict),
// unless --quiet; the JSON report when asked for, whatever the outcome. Answers whether the
// report, when asked for, was written; when it was not, says why on stderr.
bool ReportSummary(const tto::cli::Invocation& invocation, const tto::RunSummary& summary,
                   tto::RunOutcome outcome, const std::string& errorText) {
  // A check that found no file has nothing to sum up.
  const bool checked = summary.Run() == tto::RunKind::Check && outcome != tto::RunOutcome::NoFile;
  if (!invocation.quiet && (outcome == tto::RunOutcome::Completed || checked)) {
    // check is there to list everything; a run shows the first examples and how to see all.
    const bool all = invocation.allExamples || summary.Run() == tto::RunKind::Check;
    std::cout << tto::cli::ToTerminalText(tto::SummaryText(
        summary, all ? tto::SummaryDetail::AllExamples : tto::SummaryDetail::Examples,
        "(--all los muestra todos)"));
    tto::cli::Flush(std::cout);
  }
  if (!invocation.report) return true;
  const std::optional<std::string> failure =
      tto::cli::WriteReport(*invocation.report, tto::cli::ReportJson(summary, outcome, errorText));
  if (failure) std::cerr << tto::cli::ToTerminalText(*failure) << '\n';
  return !failure;
}

// The run's own status stands, except that a completed run (or a check that ran) whose
// report or printed summary was lost says so: a script must not read an old report, or
// miss the summary, as this run's.
int FinalStatus(int runStatus, bool reportWritten) {
  const bool ran = runStatus == tto::cli::kExitCompleted || runStatus == tto::cli::kExitNotes;
  if (const std::optional<std::string> failure = tto::cli::OutputFailure(std::cout)) {
    std::cerr << tto::cli::ToTerminalText(*failure) << '\n';
    return ran ? tto::cli::kExitOutputLost : runStatus;
  }
  return ran && !reportWritten ? tto::cli::kExitOutputLost : runStatus;
}

// Commands whose printout is their product: one that did not reach its file failed.
int PrintedStatus(int status) {
  if (const std::optional<std::string> failure = tto::cli::OutputFailure(std::cout)) {
    std::cerr << tto::cli::ToTerminalText(*failure) << '\n';
    return tto::cli::kExitRunError;
  }
  return status;
}

int RunCheck(const tto::cli::Invocation& invocation) {
  // check touches no exchange folder, but its report could still land on a table of one.
  tto::cli::RefuseReportOverRunFiles(invocation, tto::cli::DecideExchange(invocation).seen);
  const std::filesystem::path school =
      std::filesystem::absolute(tto::PathFromUtf8(invocation.operand));
  const tto::SchoolCheck check = tto::CheckSchoolFile(school);
  if (check.verdict == tto::RunOutcome::NoFile) {
    std::cerr << tto::cli::ToTerminalText(std::string(tto::messages::kNoExisteArchivo) + "\r\n" +
                                          tto::MissingSchoolFileLine(school))
              << '\n';
  } else if (check.verdict == tto::RunOutcome::Error) {
    std::cerr << tto::cli::ToTerminalText(check.error) << '\n';
  }
  const bool reported = ReportSummary(invocation, check.summary, check.verdict, check.error);
  if (check.verdict == tto::RunOutcome::Completed && check.summary.HasNotes()) {
    return FinalStatus(tto::cli::kExitNotes, reported);
  }
  return FinalStatus(tto::cli::ExitStatus(check.verdict), reported);
}

// undo's generation: the number given, or nothing for the newest.
std::optional<int> GenerationNumber(const tto::cli::Invocation& invocation) {
  if (invocation.operand.empty()) return std::nullopt;
  return std::stoi(invocation.operand);
}

int Reported(const tto::cli::Invocation& invocation, const tto::RunState& state,
             tto::RunOutcome outcome, const tto::cli::CliShell& shell) {
  const bool reported =
      ReportSummary(invocation, state.summary, outcome,
                    outcome == tto::RunOutcome::Error ? shell.LastWarning() : std::string());
  return FinalStatus(tto::cli::ExitStatus(outcome), reported);
}

int Run(const tto::cli::Invocation& invocation) {
  using tto::cli::Command;
  switch (invocation.command) {
    case Command::Help:
      std::cout << tto::cli::ToTerminalText(tto::cli::HelpText());
      return PrintedStatus(tto::cli::kExitCompleted);
    case Command::Version:
      std::cout << "transtarvos " TTO_VERSION "\n";
      return PrintedStatus(tto::cli::kExitCompleted);
    case Command::Dump:
      return PrintedStatus(tto::cli::RunDump(invocation, std::cout, std::cerr));
    case Command::Where:
      return PrintedStatus(tto::cli::RunWhere(invocation, std::cout, std::cerr));
    case Command::InstallBridge:
      return PrintedStatus(tto::cli::RunInstallBridge(invocation.operand, std::cout, std::cerr));
    case Command::Check:
      return RunCheck(invocation);
    case Command::History: {
      tto::cli::ExchangeDecision exchange = tto::cli::DecideExchange(invocation);
      tto::cli::RefuseReportOverRunFiles(invocation, exchange.seen);
      if (!exchange.several.empty()) {
        std::cerr << tto::cli::ToTerminalText(exchange.several) << '\n';
        return tto::cli::kExitRunError;
      }
      return PrintedStatus(
          tto::cli::RunHistoryCommand(invocation, exchange.folder, std::cout, std::cerr));
    }
    case Command::Intake:
    case Command::Return:
    case Command::Undo:
      break;
  }

  tto::RunState state;
  tto::cli::ExchangeDecision exchange = tto::cli::DecideExchange(invocation);
  tto::cli::RefuseReportOverRunFiles(invocation, exchange.seen);
  if (!exchange.several.empty()) {
    // Several Velmoras: which one's tables are meant is for the person to say.
    std::cerr << tto::cli::ToTerminalText(exchange.several) << '\n';
    state.summary.Begin(invocation.command == Command::Intake   ? tto::RunKind::Intake
                        : invocation.command == Command::Return ? tto::RunKind::Return
                                                                : tto::RunKind::Undo);
    ReportSummary(invocation, state.summary, tto::RunOutcome::Error, exchange.several);
    return tto::cli::kExitRunError;
  }
  state.exchange = std::move(exchange.folder);
  if (invocation.command == Command::Undo) {
    tto::cli::CliShell shell({}, std::cout, std::cerr);
    const tto::RunOutcome outcome = tto::RunUndo(state, shell, GenerationNumber(invocation));
    return Reported(invocation, state, outcome, shell);
  }
  tto::cli::CliShell shell(std::filesystem::absolute(tto::PathFromUtf8(invocation.operand)),
                           std::cout, std::cerr, invocation.quiet);
  const tto::RunOutcome outcome = invocation.command == Command::Intake
                                      ? tto::RunIntake(state, shell)
                                      : tto::RunReturn(state, shell);
  return Reported(invocation, state, outcome, shell);
}

}  // namespace

int main(int argc, char** argv) {
  tto::os::PrepareStandardStreams();
  const std::vector<std::string> arguments = tto::os::ProgramArguments(argc, argv);
  try {
    return Run(tto::cli::ParseCommandLine(arguments));
  } catch (const tto::cli::UsageError& error) {
    std::cerr << "transtarvos: " << tto::cli::ToTerminalText(error.what())
              << "\nPruebe 'transtarvos --help'.\n";
    return tto::cli::kExitUsage;
  } catch (const tto::RunError& error) {
    std::cerr << "transtarvos: " << tto::cli::ToTerminalText(error.what()) << '\n';
    return tto::cli::kExitRunError;
  } catch (const std::exception& error) {
    std::cerr << "transtarvos: " << error.what() << '\n';
    return tto::cli::kExitRunError;
  }
}
