#pragma once

#include <string>

#include "app/FormLayout.h"
#include "os/windows/Win32.h"

namespace tto::winapp {

// The fonts of the window at its resolution: the dialog font (MS Sans Serif 8 point, or
// Windows' own sans serif where it is gone), its bold cut for the version label, and the
// panels' titles (Arial 12 point bold).
struct Fonts {
  HFONT dialog = nullptr;
  HFONT bold = nullptr;
  HFONT title = nullptr;

  void Make(int dpi);
  void Release();
};

// A gradient panel (Draw3D): a child window painted top to bottom through three colours,
// with its label drawn on the gradient (transparent, word-wrapped), and the buttons it
// holds; their notifications go on to the main window.
class Panel {
 public:
  struct Look {
    form_layout::Gradient gradient;
    form_layout::Place labelPlace;
    std::string labelText;  // program text
    form_layout::Colour labelColour;
    HFONT* labelFont = nullptr;  // the font of Fonts, which may be made again
  };

  void Create(HWND parent, const wchar_t* name, Look look);
  HWND Handle() const { return window_; }
  // Moves it, in pixels of the screen (already scaled).
  void Place(int left, int top, int width, int height);
  // The scale of the label's place: dots per inch over 96.
  void SetDpi(int dpi) { dpi_ = dpi; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  void Paint(HDC dc) const;

  HWND window_ = nullptr;
  Look look_;
  int dpi_ = 96;
};

// A length of the layout at the window's resolution.
inline int Scaled(int pixels, int dpi) {
  return ::MulDiv(pixels, dpi, 96);
}

}  // namespace tto::winapp
