#pragma once

#include <string>
#include <string_view>

#include "base/AnsiText.h"
#include "os/windows/WideText.h"

namespace tto::winapp {

// Program text (Windows-1252) as the Windows API takes it.
inline std::wstring WideOfAnsi(std::string_view ansi) {
  return os::windows::WideOf(AnsiToUtf8(ansi));
}

}  // namespace tto::winapp
