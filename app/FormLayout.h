#pragma once

// The main window's layout, in pixels at 96 dots per inch, shared by both windows: the Qt
// one on Linux (app/) and the Win32 one on Windows (winapp/). Each place is relative to its
// parent: the panels to the window's client area, the rest to their panel.

#include <cstdint>

namespace tto::form_layout {

struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// A panel's gradient, from its top through its middle to its bottom.
struct Gradient {
  Colour start;
  Colour mid;
  Colour end;
};

inline constexpr int kClientWidth = 632;
inline constexpr int kClientHeight = 266;

inline constexpr Place kDraw3D2{0, 0, 315, 169};  // the intake panel
inline constexpr Place kLabel3{24, 24, 265, 57};
inline constexpr Place kBExportar{96, 120, 89, 25};
inline constexpr Place kDraw3D3{316, 0, 317, 169};  // the return panel
inline constexpr Place kLabel4{8, 24, 305, 57};
inline constexpr Place kBImportar{96, 120, 89, 25};
inline constexpr Place kDraw3D1{0, 168, 633, 97};  // the bottom strip
inline constexpr Place kLabel1{8, 72, 262, 13};
inline constexpr Place kButton1{48, 40, 75, 25};
inline constexpr Place kBClose{256, 32, 89, 25};

inline constexpr Gradient kPanelGradient{
    {0xF9, 0xD3, 0x7D}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xEE, 0xDD}};
inline constexpr Gradient kStripGradient{
    {0xC2, 0xCD, 0xFE}, {0xCF, 0xF2, 0xFE}, {0xCC, 0xD8, 0xE6}};
inline constexpr Colour kVersionColour{0xFF, 0x00, 0x00};

// The panel titles: Arial 12 point bold; the rest: the dialog font, 8 point.
inline constexpr int kTitlePoints = 12;
inline constexpr int kDialogPoints = 8;

}  // namespace tto::form_layout
