#include "os/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

// The handler may only make calls that are safe in the middle of anything: it writes the
// signal's number into a pipe, and the event loop reads it from there.

namespace tto::os {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

int pipeEnds[2] = {-1, -1};

void OnSignal(int signal) {
  const int savedErrno = errno;
  const char number = static_cast<char>(signal);
  (void)::write(pipeEnds[1], &number, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignalPipe::TerminationSignalPipe() {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipeEnds[0] = pipeEnds[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // The first signal asks; the next one ends the program on the spot.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

TerminationSignalPipe::~TerminationSignalPipe() {
  if (pipeEnds[0] < 0) return;
  for (const int signal : kSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnSignal) {
      ::signal(signal, SIG_DFL);
    }
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

int TerminationSignalPipe::Handle() const {
  return pipeEnds[0];
}

int TerminationSignalPipe::TakeSignal() {
  int first = 0;
  char numbers[16];
  ssize_t read = 0;
  while ((read = ::read(pipeEnds[0], numbers, sizeof numbers)) > 0) {
    if (first == 0) first = numbers[0];
  }
  return first;
}

void TerminationSignalPipe::EndAs(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace tto::os
