/*
 * Returns the arguments after argv[0], or none when argc is zero; preparing the standard streams
 * does nothing here.
 */
#include "os/ProgramArguments.h"

namespace tto::os {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

void PrepareStandardStreams() {}

}  // namespace tto::os
