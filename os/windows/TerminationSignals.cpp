#include "os/TerminationSignals.h"

#include <csignal>
#include <cstdlib>

// A Windows window is asked to close by its own messages (WM_CLOSE, WM_ENDSESSION), not
// by signals: there is nothing to watch.

namespace tto::os {

TerminationSignalPipe::TerminationSignalPipe() = default;

TerminationSignalPipe::~TerminationSignalPipe() = default;

int TerminationSignalPipe::Handle() const {
  return -1;
}

int TerminationSignalPipe::TakeSignal() {
  return 0;
}

void TerminationSignalPipe::EndAs(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(3);  // what the C library's default action ends a program with
}

}  // namespace tto::os
