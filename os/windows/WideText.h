#pragma once

#include <string>
#include <string_view>

namespace tto::os::windows {

// The crossings between Windows' UTF-16 and UTF-8 (the Env's variables, the system's
// words in errors). A broken UTF-16 sequence becomes U+FFFD.
std::string Utf8Of(std::wstring_view wide);
std::wstring WideOf(std::string_view utf8);

}  // namespace tto::os::windows
