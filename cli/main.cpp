#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliShell.h"
#include "cli/CommandLine.h"
#include "cli/Dump.h"
#include "cli/InstallBridge.h"
#include "cli/Report.h"
#include "cli/Where.h"
#include "core/RunState.h"
#include "intake/IntakeRun.h"
#include "intake/SchoolCheck.h"
#include "os/AtomicFile.h"
#include "return/ReturnRun.h"

// transtarvos: the command-line front end for administrators and scripts.

namespace {

// The summary after the message of a completed run (a check's notes whatever its verdict),
// unless --quiet; the JSON report when asked for, whatever the outcome.
void ReportSummary(const tto::cli::Invocation& invocation, const tto::RunSummary& summary,
                   tto::RunOutcome outcome, const std::string& errorText) {
  if (!invocation.quiet && (outcome == tto::RunOutcome::Completed || summary.Run() == "check")) {
    std::cout << tto::cli::ToTerminalText(tto::SummaryText(summary)) << std::flush;
  }
  if (invocation.report) {
    tto::WriteFileAtomically(*invocation.report, tto::cli::ReportJson(summary, outcome, errorText),
                             "No se puede escribir el informe %s");
  }
}

int RunCheck(const tto::cli::Invocation& invocation) {
  const std::string schoolFile = std::filesystem::absolute(invocation.operand).string();
  const tto::SchoolCheck check = tto::CheckSchoolFile(schoolFile);
  if (check.verdict == tto::RunOutcome::NoFile) {
    std::cerr << "No existe archivo\n";
  } else if (check.verdict == tto::RunOutcome::Error) {
    std::cerr << tto::cli::ToTerminalText(check.error) << '\n';
  }
  ReportSummary(invocation, check.summary, check.verdict, check.error);
  if (check.verdict == tto::RunOutcome::Completed && check.summary.HasNotes()) {
    return tto::cli::kExitNotes;
  }
  return tto::cli::ExitStatus(check.verdict);
}

int Run(const tto::cli::Invocation& invocation) {
  using tto::cli::Command;
  switch (invocation.command) {
    case Command::Help:
      std::cout << tto::cli::HelpText();
      return tto::cli::kExitCompleted;
    case Command::Version:
      std::cout << "transtarvos " TTO_VERSION "\n";
      return tto::cli::kExitCompleted;
    case Command::Dump:
      return tto::cli::RunDump(invocation, std::cout, std::cerr);
    case Command::Where:
      return tto::cli::RunWhere(invocation, std::cout, std::cerr);
    case Command::InstallBridge:
      return tto::cli::RunInstallBridge(invocation.operand, std::cout, std::cerr);
    case Command::Check:
      return RunCheck(invocation);
    case Command::Intake:
    case Command::Return:
      break;
  }

  tto::RunState state;
  const tto::ExchangeLookup lookup = tto::cli::LookUpExchange(invocation);
  if (!lookup.folder && lookup.search && lookup.search->found.size() > 1) {
    // Several Velmoras: which one's tables are meant is for the person to say.
    const std::string text = tto::UndecidedText(lookup, tto::cli::kHowToChooseExchange);
    std::cerr << tto::cli::ToTerminalText(text) << '\n';
    state.summary.Begin(invocation.command == Command::Intake ? "intake" : "return");
    ReportSummary(invocation, state.summary, tto::RunOutcome::Error, text);
    return tto::cli::kExitRunError;
  }
  // None found is the run's own error, where the run meets it.
  state.exchange = tto::ExchangeFolder::FromLookup(lookup, tto::cli::kHowToChooseExchange);
  tto::cli::CliShell shell(std::filesystem::absolute(invocation.operand).string(), std::cout,
                           std::cerr);
  const tto::RunOutcome outcome = invocation.command == Command::Intake
                                      ? tto::BExportarClick(state, shell)
                                      : tto::BImportarClick(state, shell);
  ReportSummary(invocation, state.summary, outcome,
                outcome == tto::RunOutcome::Error ? shell.LastWarning() : std::string());
  return tto::cli::ExitStatus(outcome);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    return Run(tto::cli::ParseCommandLine(arguments));
  } catch (const tto::cli::UsageError& error) {
    std::cerr << "transtarvos: " << error.what() << "\nTry 'transtarvos --help'.\n";
    return tto::cli::kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "transtarvos: " << error.what() << '\n';
    return tto::cli::kExitRunError;
  }
}
