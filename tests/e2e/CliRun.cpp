/*
 * Builds and runs shell commands for the end-to-end tests. Quoted makes any argument a single
 * shell word. RunCommand runs a command line through popen and returns its standard output and
 * exit status. Transtarvos runs the program under test that way with LC_ALL=C.
 */
#include "tests/e2e/CliRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "tests/support/ProgramState.h"

namespace tto::testing {

std::string Quoted(const std::string& argument) {
  std::string out = "'";
  // Each single quote closes the quoted word, adds an escaped quote and reopens the word, so it's
  // becomes 'it'\''s'.
  for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CommandResult RunCommand(const std::string& command) {
  IsolateProgramState();
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.out.append(buffer.data(), read);
  }
  const int status = pclose(pipe);
  // A command ended by a signal reports -1 rather than an exit code.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CommandResult Transtarvos(const std::string& arguments) {
  return RunCommand("LC_ALL=C " + Quoted(TTO_TRANSTARVOS) + " " + arguments);
}

}  // namespace tto::testing
