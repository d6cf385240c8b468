#pragma once

#include <QObject>

#include "os/TerminationSignals.h"

class QSocketNotifier;

namespace tto::app {

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT), turned into a
// Qt signal on the event loop, where the window can close as a close does: a hosted window
// then leaves its result flag. A second such signal ends the program at once, as it would
// have. Signals the program was started with ignored (nohup) stay ignored. One object per
// program.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The signal that came, once one did; 0 before.
  int Received() const { return received_; }

  // Ends the program with the signal that came, as it would have ended without us (its
  // status tells the caller it was stopped). Nothing when none came.
  void EndAsTheSignalWould() const;

 signals:
  void terminationRequested(int signal);

 private:
  void Drain();

  os::TerminationSignalPipe pipe_;
  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

}  // namespace tto::app
