#include "winapp/Glyphs.h"

#include <functional>

#include "winapp/Panel.h"

namespace tto::winapp {

namespace {

// The size of a glyph at 96 dots per inch, as on Linux.
constexpr int kGlyphSize = 18;
// The colour that stands for "no glyph here".
constexpr COLORREF kTransparent = RGB(255, 0, 255);

// A glyph drawn by draw on a square of side pixels, as an image list of one image.
HIMAGELIST Glyph(int dpi, const std::function<void(HDC, int)>& draw) {
  const int side = Scaled(kGlyphSize, dpi);
  const HDC screen = ::GetDC(nullptr);
  const HDC dc = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, side, side);
  ::ReleaseDC(nullptr, screen);
  const HGDIOBJ before = ::SelectObject(dc, bitmap);
  const HBRUSH background = ::CreateSolidBrush(kTransparent);
  RECT all{0, 0, side, side};
  ::FillRect(dc, &all, background);
  ::DeleteObject(background);
  draw(dc, side);
  ::SelectObject(dc, before);
  ::DeleteDC(dc);
  HIMAGELIST list = ::ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, 1, 0);
  ::ImageList_AddMasked(list, bitmap, kTransparent);
  ::DeleteObject(bitmap);
  return list;
}

// A point of the 18-pixel design at the glyph's side.
POINT At(double x, double y, int side) {
  return {static_cast<LONG>(x * side / kGlyphSize + 0.5),
          static_cast<LONG>(y * side / kGlyphSize + 0.5)};
}

}  // namespace

HIMAGELIST CheckMarkGlyph(int dpi) {
  return Glyph(dpi, [](HDC dc, int side) {
    const HPEN pen =
        ::CreatePen(PS_SOLID, (3 * side + kGlyphSize / 2) / kGlyphSize, RGB(0, 0x80, 0));
    const HGDIOBJ before = ::SelectObject(dc, pen);
    const POINT stroke[] = {At(3, 9.5, side), At(7, 13.5, side), At(15, 4, side)};
    ::Polyline(dc, stroke, 3);
    ::SelectObject(dc, before);
    ::DeleteObject(pen);
  });
}

HIMAGELIST DoorGlyph(int dpi) {
  return Glyph(dpi, [](HDC dc, int side) {
    // The doorway, dark, in its frame.
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0x40, 0x40, 0x40));
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0x80));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    const POINT frameTopLeft = At(5.5, 1.5, side);
    const POINT frameBottomRight = At(14.5, 16.5, side);
    ::Rectangle(dc, frameTopLeft.x, frameTopLeft.y, frameBottomRight.x, frameBottomRight.y);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
    // The door leaf, swung open towards the viewer from the left jamb.
    pen = ::CreatePen(PS_SOLID, 1, RGB(0x40, 0x40, 0));
    brush = ::CreateSolidBrush(RGB(0xC0, 0xA0, 0x20));
    oldPen = ::SelectObject(dc, pen);
    oldBrush = ::SelectObject(dc, brush);
    const POINT leaf[] = {At(5.5, 1.5, side), At(1.5, 3.5, side), At(1.5, 16.5, side),
                          At(5.5, 16.5, side)};
    ::Polygon(dc, leaf, 4);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
  });
}

}  // namespace tto::winapp
