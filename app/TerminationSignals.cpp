#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <iterator>

// The handler may only make calls that are safe in the middle of anything: it writes the
// signal's number into a pipe, and the event loop reads it from there.

namespace tto::app {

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

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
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

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) return;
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

void TerminationSignals::Drain() {
  char numbers[16];
  ssize_t read = 0;
  while ((read = ::read(pipeEnds[0], numbers, sizeof numbers)) > 0) {
    for (ssize_t i = 0; i < read; ++i) {
      if (received_ != 0) continue;
      received_ = numbers[i];
      emit terminationRequested(received_);
    }
  }
}

void TerminationSignals::EndAsTheSignalWould() const {
  if (received_ == 0) return;
  ::signal(received_, SIG_DFL);
  ::raise(received_);
}

}  // namespace tto::app
