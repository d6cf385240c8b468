#pragma once

namespace tto::os {

// The signals that ask a program to end (on POSIX: SIGTERM, SIGINT, SIGHUP, SIGQUIT), made
// readable on a descriptor that an event loop watches. The handler only writes the
// signal's number there; a second such signal ends the program at once, as it would have.
// Signals the program was started with ignored (nohup) stay ignored. One object per
// program; where the system has no such signals, Handle is -1.
class TerminationSignalPipe {
 public:
  TerminationSignalPipe();
  ~TerminationSignalPipe();
  TerminationSignalPipe(const TerminationSignalPipe&) = delete;
  TerminationSignalPipe& operator=(const TerminationSignalPipe&) = delete;

  // What the event loop watches for reading; -1 when nothing is watched.
  int Handle() const;
  // The first signal that came since the last call, 0 for none; reads all that came.
  int TakeSignal();
  // Ends the program with signal as it would have ended without us (its status tells the
  // caller it was stopped).
  static void EndAs(int signal);
};

}  // namespace tto::os
