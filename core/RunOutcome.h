#pragma once

namespace tto {

// How a run ended: the front ends take what follows from it (the command line its exit
// status), never from the texts the run showed.
enum class RunOutcome {
  Completed,  // "Proceso finalizado"
  NoFile,     // the school file (or, for the return, SOLUC) was not there
  Error,      // an error ended the run; its text was shown
};

}  // namespace tto
