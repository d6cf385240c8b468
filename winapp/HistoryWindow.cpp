/*
 * Shows the history text in a resizable popup that behaves like a modal dialog. The owner is
 * disabled and a local message loop runs until the popup is destroyed by its close button, Escape
 * or the title bar. The owner is then re-enabled and made active again. The window class is
 * registered on first use, and LayOut fits the text box and the button to the client area at
 * creation and on each WM_SIZE.
 */
#include "winapp/HistoryWindow.h"

#include "app/WindowTexts.h"
#include "winapp/WideText.h"

namespace tto::winapp {

namespace {

constexpr const wchar_t* kHistoryClass = L"TTOHistory";
constexpr int kWidth = 760;
constexpr int kHeight = 440;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;

// The text box fills the client area above the button row, with margins on every side, and the
// button sits in the bottom right corner: a 744×401 client gives a 728×352 box at (8,8) and the
// button at (647,368).
void LayOut(HWND window) {
  RECT client;
  ::GetClientRect(window, &client);
  ::MoveWindow(::GetDlgItem(window, kHistoryTextId), kMargin, kMargin, client.right - 2 * kMargin,
               client.bottom - 3 * kMargin - kButtonHeight, TRUE);
  ::MoveWindow(::GetDlgItem(window, kHistoryCloseId), client.right - kMargin - kButtonWidth,
               client.bottom - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, TRUE);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      LayOut(window);
      return 0;
    case WM_COMMAND:
      // IsDialogMessageW turns Escape into IDCANCEL, so Escape closes the popup just as the button
      // does; destroying the window is what ends the loop in ShowHistoryWindow.
      if (LOWORD(w) == kHistoryCloseId || LOWORD(w) == IDCANCEL) ::DestroyWindow(window);
      return 0;
    default:
      break;
  }
  // The title bar's close arrives as WM_CLOSE and falls through here, where the default handling
  // destroys the window.
  return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

void ShowHistoryWindow(HWND owner, std::string_view ansiText, HFONT font) {
  // The static initializer runs only on the first call, so the class is registered once per
  // process.
  static const bool registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = Procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kHistoryClass;
    return ::RegisterClassW(&type) != 0;
  }();
  (void)registered;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const HWND window = ::CreateWindowExW(
      WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kHistoryClass,
      WideOfAnsi(app::texts::kHistoryTitle).c_str(),
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, CW_USEDEFAULT,
      CW_USEDEFAULT, kWidth, kHeight, owner, nullptr, instance, nullptr);
  if (window == nullptr) return;
  const HWND text = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", WideOfAnsi(ansiText).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
          ES_AUTOVSCROLL | ES_AUTOHSCROLL,
      0, 0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHistoryTextId)), instance,
      nullptr);
  const HWND close = ::CreateWindowExW(
      0, L"BUTTON", WideOfAnsi(app::texts::kCloseButton).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHistoryCloseId)), instance, nullptr);
  for (const HWND control : {text, close}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  LayOut(window);
  // Modal to its owner, as a dialog is: the owner waits until the history is closed.
  ::EnableWindow(owner, FALSE);
  ::ShowWindow(window, SW_SHOW);
  ::SetFocus(close);
  MSG message;
  // The loop ends when the popup no longer exists, whichever path destroyed it.
  while (::IsWindow(window)) {
    if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
      // The program is ending: the main loop must see it too.
      ::DestroyWindow(window);
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // IsDialogMessageW gives Tab movement between the two controls and turns Enter into the
    // default button's command; all other messages are dispatched as usual.
    if (!::IsDialogMessageW(window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  ::EnableWindow(owner, TRUE);
  ::SetActiveWindow(owner);
}

}  // namespace tto::winapp
