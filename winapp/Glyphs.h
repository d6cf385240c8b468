#pragma once

#include "os/windows/Win32.h"
// After windows.h, which it needs.
#include <commctrl.h>

namespace tto::winapp {

// The glyphs of the bitmap buttons, drawn at the window's resolution: the OK button's
// green check mark and the close button's open door. Each is an image list for
// BCM_SETIMAGELIST (common controls 6), which shows it beside the caption; the caller
// owns it (ImageList_Destroy).
HIMAGELIST CheckMarkGlyph(int dpi);
HIMAGELIST DoorGlyph(int dpi);

}  // namespace tto::winapp
