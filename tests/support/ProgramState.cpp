/*
 * Makes one scratch folder on the first call and points the state variable at it. The statics make
 * later calls answer the same folder, which goes at process exit.
 */
#include "tests/support/ProgramState.h"

#include <cstdlib>

#include "tests/support/ScratchFolder.h"

namespace tto::testing {

const std::filesystem::path& IsolateProgramState() {
  static const ScratchFolder state;
#ifdef _WIN32
  static const bool set = ::_wputenv_s(L"LOCALAPPDATA", state.path().c_str()) == 0;
#else
  static const bool set = ::setenv("XDG_STATE_HOME", state.path().c_str(), 1) == 0;
#endif
  (void)set;
  return state.path();
}

}  // namespace tto::testing
