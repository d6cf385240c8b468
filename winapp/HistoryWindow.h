#pragma once

#include <string_view>

#include "os/windows/Win32.h"

namespace tto::winapp {

// "Historial…": the history (program text, CR LF) in a read-only text box that can be
// scrolled and copied from, in a window owned by owner, which stays disabled until
// "Cerrar", Escape or the title bar's close ends it.
void ShowHistoryWindow(HWND owner, std::string_view ansiText, HFONT font);

// Its controls' identifiers, which outside tools find them by too.
inline constexpr int kHistoryTextId = 301;
inline constexpr int kHistoryCloseId = 302;

}  // namespace tto::winapp
