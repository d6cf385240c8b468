#pragma once

namespace tto::os {

// Which system the program is built for, for the few choices above os/ that differ in
// what they choose, not in how they call the system (where to keep state, what to name).
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

}  // namespace tto::os
