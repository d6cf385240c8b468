/*
 * Watches the signal pipe's handle on the event loop and turns the first signal read into
 * terminationRequested.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

namespace tto::app {

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  // Without a valid pipe handle no notifier is made, so no signal is ever reported.
  if (pipe_.Handle() < 0) return;
  notifier_ = new QSocketNotifier(pipe_.Handle(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::Drain() {
  const int signal = pipe_.TakeSignal();
  // A zero read, or any signal after the first, emits nothing.
  if (signal == 0 || received_ != 0) return;
  received_ = signal;
  emit terminationRequested(received_);
}

void TerminationSignals::EndAsTheSignalWould() const {
  if (received_ != 0) os::TerminationSignalPipe::EndAs(received_);
}

}  // namespace tto::app
