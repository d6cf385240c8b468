#pragma once

#include <QString>
#include <QStringList>

namespace tto::app {

// The parameters the program was started with, exactly as its caller passed them. Velmora
// chooses hosted mode by passing two; Qt's own options (-reverse, -style ...) count like any
// other parameter, so they are taken before QApplication removes them from argv.
QStringList ProgramParameters(int argc, const char* const* argv);

// The file that the window saves a picture of itself to, for the documentation: named by
// the environment variable TTO_SCREENSHOT, empty when it is unset. An environment variable
// keeps the request out of the parameters, whose number decides the mode.
QString ScreenshotRequest();

}  // namespace tto::app
