#pragma once

#include <functional>
#include <string>

#include "base/RunError.h"

namespace tto::testing {

// The text of the RunError that the action raises, or "<no error>" when it raises none.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.what();
  }
  return "<no error>";
}

// The first line of a message: the system's own text, before the lines that say where.
inline std::string FirstLine(const std::string& message) {
  return message.substr(0, message.find("\r\n"));
}

}  // namespace tto::testing
