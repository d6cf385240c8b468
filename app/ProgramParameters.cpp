/*
 * Turns argv into Qt strings and reads the screenshot variable from the environment.
 */
#include "app/ProgramParameters.h"

#include <QtGlobal>

namespace tto::app {

QStringList ProgramParameters(int argc, const char* const* argv) {
  QStringList parameters;
  // Index 0, the program's own name, is skipped; each later argument is decoded in the local 8-bit
  // encoding.
  for (int i = 1; i < argc; ++i) parameters.append(QString::fromLocal8Bit(argv[i]));
  return parameters;
}

QString ScreenshotRequest() {
  return qEnvironmentVariable("TTO_SCREENSHOT");
}

}  // namespace tto::app
