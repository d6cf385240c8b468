/*
 * Makes the window's fonts and paints the gradient panels. Fonts::Make rebuilds all three fonts
 * for a given dpi after deleting the old ones. Panel::Create registers the panel class on first
 * use and passes its Panel pointer through window creation; Procedure stores it in the window's
 * user data and uses it to paint. A paint fills two vertical gradient stretches that meet at the
 * middle, then draws the label, scaled by the dpi given to SetDpi. Button clicks inside a panel go
 * on to its parent window.
 */
#include "winapp/Panel.h"

#include <utility>

#include "winapp/WideText.h"

namespace tto::winapp {

namespace {

constexpr const wchar_t* kPanelClass = L"TDraw3D";

COLORREF ColourRef(const form_layout::Colour& colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

// One stretch of the gradient, from colour a at top to colour b at bottom.
void FillStretch(HDC dc, LONG width, LONG top, LONG bottom, const form_layout::Colour& a,
                 const form_layout::Colour& b) {
  TRIVERTEX corners[2] = {};
  // TRIVERTEX takes 16-bit channels, so each 8-bit value is shifted left by 8: red 200 becomes
  // 51200.
  corners[0] = {0,
                top,
                static_cast<COLOR16>(a.red << 8),
                static_cast<COLOR16>(a.green << 8),
                static_cast<COLOR16>(a.blue << 8),
                0};
  corners[1] = {width,
                bottom,
                static_cast<COLOR16>(b.red << 8),
                static_cast<COLOR16>(b.green << 8),
                static_cast<COLOR16>(b.blue << 8),
                0};
  // Vertices 0 and 1 are the upper-left and lower-right corners; vertical mode blends from the top
  // colour to the bottom one.
  GRADIENT_RECT rectangle{0, 1};
  ::GdiGradientFill(dc, corners, 2, &rectangle, 1, GRADIENT_FILL_RECT_V);
}

HFONT Font(int dpi, int points, int weight, const wchar_t* face) {
  // A negative height asks for that character height in pixels, points times dpi over 72: 8 points
  // at 96 dpi gives MulDiv's rounded 11.
  return ::CreateFontW(-::MulDiv(points, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
}

}  // namespace

void Fonts::Make(int dpi) {
  // Deleting first keeps a dpi change from leaking the old handles; panels that hold pointers to
  // these members pick up the new fonts.
  Release();
  // "MS Shell Dlg" is Windows' name for the dialog font of the day: MS Sans Serif where
  // it is, Microsoft Sans Serif or Tahoma on later systems.
  dialog = Font(dpi, form_layout::kDialogPoints, FW_NORMAL, L"MS Shell Dlg");
  bold = Font(dpi, form_layout::kDialogPoints, FW_BOLD, L"MS Shell Dlg");
  title = Font(dpi, form_layout::kTitlePoints, FW_BOLD, L"Arial");
}

void Fonts::Release() {
  for (HFONT* font : {&dialog, &bold, &title}) {
    // Nulling after deletion makes a second Release harmless.
    if (*font != nullptr) ::DeleteObject(*font);
    *font = nullptr;
  }
}

void Panel::Create(HWND parent, const wchar_t* name, Look look) {
  // Registered on the first Create only; later panels reuse the class.
  static const bool registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = Procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kPanelClass;
    return ::RegisterClassW(&type) != 0;
  }();
  (void)registered;
  look_ = std::move(look);
  // A control parent: Tab walks into its buttons as into the window's own.
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, name,
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                              parent, nullptr, ::GetModuleHandleW(nullptr), this);
}

void Panel::Place(int left, int top, int width, int height) {
  ::MoveWindow(window_, left, top, width, height, TRUE);
}

LRESULT CALLBACK Panel::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Messages that come before WM_NCCREATE find no pointer yet, hence the null check before
  // painting.
  auto* self = reinterpret_cast<Panel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(window, &paint);
      if (self != nullptr) self->Paint(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_SIZE:
      ::InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_COMMAND:
      // The buttons' clicks are the main window's to handle.
      return ::SendMessageW(::GetAncestor(window, GA_PARENT), message, w, l);
    default:
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}

void Panel::Paint(HDC dc) const {
  RECT client;
  ::GetClientRect(window_, &client);
  // With a client height of 101, middle is 50: rows 0 to 49 blend start to mid, and rows 50 to 100
  // blend mid to end.
  const LONG middle = client.bottom / 2;
  FillStretch(dc, client.right, 0, middle, look_.gradient.start, look_.gradient.mid);
  FillStretch(dc, client.right, middle, client.bottom, look_.gradient.mid, look_.gradient.end);
  if (look_.labelText.empty()) return;
  const std::wstring text = WideOfAnsi(look_.labelText);
  // Right and bottom are left plus width and top plus height, scaled: left 8 and width 100 at 144
  // dpi give 12 and 162.
  RECT place{Scaled(look_.labelPlace.left, dpi_), Scaled(look_.labelPlace.top, dpi_),
             Scaled(look_.labelPlace.left + look_.labelPlace.width, dpi_),
             Scaled(look_.labelPlace.top + look_.labelPlace.height, dpi_)};
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColourRef(look_.labelColour));
  // The previous font is put back after drawing, leaving the DC as it was found.
  const HGDIOBJ before =
      ::SelectObject(dc, look_.labelFont != nullptr ? *look_.labelFont : nullptr);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, before);
}

}  // namespace tto::winapp
