#include "winapp/MainWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

#include "app/FormLayout.h"
#include "app/HelpLauncher.h"
#include "app/WindowTexts.h"
#include "base/AnsiText.h"
#include "core/Generations.h"
#include "core/HistoryText.h"
#include "core/RunGuard.h"
#include "core/StateFolder.h"
#include "intake/IntakeRun.h"
#include "intake/UndoRun.h"
#include "os/FileError.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "return/ReturnRun.h"
#include "winapp/Accessibility.h"
#include "winapp/Glyphs.h"
#include "winapp/HistoryWindow.h"
#include "winapp/HtmlHelp.h"
#include "winapp/WideText.h"
#include "winrules/Conversions.h"
#include "winrules/IniFile.h"

namespace tto::winapp {

namespace {

namespace layout = form_layout;

constexpr const wchar_t* kWindowClass = L"TMForm";
constexpr const char* kSettingsFileName = "Velmora.ini";
constexpr const char* kSettingsSection = "Transformadores";
constexpr const char* kSettingsKey = "Transformado";

// The stand-alone window's frame: a dialog border, fixed size, no minimise or maximise box.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

HWND MakeButton(HWND parent, int id, const char* ansiText, int dpi, HFONT font, HIMAGELIST glyph) {
  const HWND button = ::CreateWindowExW(
      0, L"BUTTON", WideOfAnsi(ansiText).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (glyph != nullptr) {
    BUTTON_IMAGELIST images{glyph, {Scaled(2, dpi), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    ::SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  }
  return button;
}

void PlaceIn(HWND control, const layout::Place& place, int dpi) {
  ::MoveWindow(control, Scaled(place.left, dpi), Scaled(place.top, dpi), Scaled(place.width, dpi),
               Scaled(place.height, dpi), TRUE);
}

}  // namespace

MainWindow::MainWindow(const std::vector<std::string>& parameters,
                       std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)) {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSW type{};
    type.lpfnWndProc = Procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), L"MAINICON");
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kWindowClass;
    return ::RegisterClassW(&type) != 0;
  }();
  (void)registered;
  window_ = ::CreateWindowExW(
      kDialogExStyle, kWindowClass, WideOfAnsi(app::texts::kCaption).c_str(), kDialogStyle,
      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  shell_ = std::make_unique<Win32Shell>(window_);
  state_.exchange = ExchangeFolder(ExchangeFolder::kWindowsPath, ExchangeRule::Velmora);
  CreateComponents();
  Layout();
  FormCreate(parameters);
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(filling_ == &draw3D3_ ? bImportar_ : bExportar_);
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) ::DestroyWindow(window_);
  fonts_.Release();
  for (const HIMAGELIST glyph : glyphs_) ::ImageList_Destroy(glyph);
}

HIMAGELIST MainWindow::Keep(HIMAGELIST glyph) {
  glyphs_.push_back(glyph);
  return glyph;
}

void MainWindow::CreateComponents() {
  dpi_ = static_cast<int>(::GetDpiForWindow(window_));
  if (dpi_ <= 0) dpi_ = 96;
  fonts_.Make(dpi_);
  // Creation order is drawing order here: the strip, made last and kept on top, lies above
  // a panel that has grown to fill the window in hosted mode, and stays usable there.
  draw3D2_.Create(
      window_, L"Draw3D2",
      {layout::kPanelGradient, layout::kLabel3, app::texts::kExportTitle, {}, &fonts_.title});
  draw3D3_.Create(
      window_, L"Draw3D3",
      {layout::kPanelGradient, layout::kLabel4, app::texts::kImportTitle, {}, &fonts_.title});
  draw3D1_.Create(window_, L"Draw3D1",
                  {layout::kStripGradient, layout::kLabel1, app::texts::kVersion,
                   layout::kVersionColour, &fonts_.bold});
  bExportar_ = MakeButton(draw3D2_.Handle(), kExportButton, app::texts::kAccept, dpi_,
                          fonts_.dialog, Keep(CheckMarkGlyph(dpi_)));
  bImportar_ = MakeButton(draw3D3_.Handle(), kImportButton, app::texts::kAccept, dpi_,
                          fonts_.dialog, Keep(CheckMarkGlyph(dpi_)));
  button1_ = MakeButton(draw3D1_.Handle(), kHelpButton, app::texts::kHelpButton, dpi_,
                        fonts_.dialog, nullptr);
  bClose_ = MakeButton(draw3D1_.Handle(), kCloseButton, app::texts::kExitButton, dpi_,
                       fonts_.dialog, Keep(DoorGlyph(dpi_)));
  DescribeComponents();
}

void MainWindow::DescribeComponents() {
  // Both run buttons read "Aceptar": their names say the direction.
  const auto describe = [](HWND control, const char* name, const char* description) {
    const std::wstring wideName = name != nullptr ? WideOfAnsi(name) : std::wstring();
    DescribeForReaders(control, name != nullptr ? wideName.c_str() : nullptr,
                       WideOfAnsi(description).c_str());
  };
  describe(bExportar_, app::texts::kExportName, app::texts::kExportDescription);
  describe(bImportar_, app::texts::kImportName, app::texts::kImportDescription);
  describe(button1_, nullptr, app::texts::kHelpDescription);
  describe(bClose_, nullptr, app::texts::kCloseDescription);
}

void MainWindow::Layout() {
  for (Panel* panel : {&draw3D2_, &draw3D3_, &draw3D1_}) panel->SetDpi(dpi_);
  const auto place = [&](Panel& panel, const layout::Place& where) {
    panel.Place(Scaled(where.left, dpi_), Scaled(where.top, dpi_), Scaled(where.width, dpi_),
                Scaled(where.height, dpi_));
  };
  const int width = Scaled(layout::kClientWidth, dpi_);
  const int height = Scaled(layout::kClientHeight, dpi_);
  place(draw3D2_, layout::kDraw3D2);
  place(draw3D3_, layout::kDraw3D3);
  if (filling_ != nullptr) filling_->Place(0, 0, width, height);
  place(draw3D1_, layout::kDraw3D1);
  ::SetWindowPos(draw3D1_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  PlaceIn(bExportar_, layout::kBExportar, dpi_);
  PlaceIn(bImportar_, layout::kBImportar, dpi_);
  PlaceIn(button1_, layout::kButton1, dpi_);
  PlaceIn(bClose_, layout::kBClose, dpi_);
  // The window's size for that client area, with whatever frame it has now.
  RECT frame{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
  ::AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi_));
  ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::FormCreate(const std::vector<std::string>& parameters) {
  state_.ResultadoTransformacion = 0;
  if (parameters.size() == 2) {
    // The handle is hexadecimal digits without a prefix; "$" makes the conversion read
    // them so, and any other text (a prefix of its own included) fails with the
    // conversion's message and leaves the window stand-alone.
    std::optional<std::uint32_t> handle;
    RunReportingErrors(*shell_, [&] {
      handle = static_cast<std::uint32_t>(StrToInt("$" + Utf8ToAnsi(parameters[1])));
    });
    if (handle) EnterHostedMode(parameters[0], *handle);
  }
  state_.CodigosUsados.clear();
  state_.NombresUsados.clear();
}

void MainWindow::EnterHostedMode(const std::string& modeWord, std::uint32_t handle) {
  // Handles are 32-bit values on 64-bit Windows too.
  const HWND host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
  if (handle != 0 && ::IsWindow(host)) {
    ::SetWindowLongPtrW(window_, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    ::SetParent(window_, host);
  } else {
    // Handle 0 names no parent, and a handle that names no window is treated alike: the
    // window stays top-level, without border, at the top left of the screen; hosted mode
    // holds, so Velmora still finds its result flag.
    ::SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  }
  ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  state_.NumParametros = 2;
  const std::string mode = AnsiLowerCase(Utf8ToAnsi(modeWord));
  if (mode == "importar") {
    ::ShowWindow(draw3D2_.Handle(), SW_HIDE);
    filling_ = &draw3D3_;
  }
  if (mode == "exportar") {
    ::ShowWindow(draw3D3_.Handle(), SW_HIDE);
    filling_ = &draw3D2_;
  }
  Layout();
}

int MainWindow::Run() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // F1 anywhere in the window asks for the topic of its help context.
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1 &&
        (message.hwnd == window_ || ::IsChild(window_, message.hwnd))) {
      ShowHelp(app::kHelpContext);
      continue;
    }
    // Tab, the arrows, Enter, Space and Alt+S, as in a dialog.
    if (window_ != nullptr && ::IsDialogMessageW(window_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ == nullptr) return ::DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

LRESULT MainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // A button's click, or a menu's entry: both come as 0 in the high word.
      if (HIWORD(w) == BN_CLICKED) OnCommand(LOWORD(w));
      return 0;
    case WM_CONTEXTMENU:
      // The panels pass theirs on; hosted, the window has no menu of its own.
      if (state_.Hosted()) break;
      ShowContextMenu({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_SETCURSOR:
      if (shell_ && shell_->Waiting()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(w);
      fonts_.Make(dpi_);
      for (HWND button : {bExportar_, bImportar_, button1_, bClose_}) {
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.dialog), TRUE);
      }
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_CLOSE:
      FormClose();
      ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, w, l);
}

void MainWindow::OnCommand(int control) {
  switch (control) {
    case kExportButton:
      RunReportingErrors(*shell_, [&] { tto::RunIntake(state_, *shell_); });
      break;
    case kImportButton:
      RunReportingErrors(*shell_, [&] { tto::RunReturn(state_, *shell_); });
      break;
    case kHelpButton:
      ShowHelp(std::nullopt);
      break;
    case kCloseButton:
      ::PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    case kUndoCommand:
      if (!state_.Hosted()) UndoLastIntake();
      break;
    case kHistoryCommand:
      if (!state_.Hosted()) ShowHistory();
      break;
    default:
      break;
  }
}

void MainWindow::FormClose() {
  if (!state_.Hosted()) return;
  // A settings file that cannot be written is reported; the window still closes, since
  // nothing the person could do here would mend it.
  RunReportingErrors(*shell_, [&] {
    WriteIniInteger(ProgramFile(kSettingsFileName), kSettingsSection, kSettingsKey,
                    state_.ResultadoTransformacion);
  });
}

void MainWindow::ShowContextMenu(POINT at) {
  if (at.x == -1 && at.y == -1) {
    // From the keyboard (Shift+F10, the menu key): below the focused control.
    RECT place;
    ::GetWindowRect(::GetFocus() != nullptr ? ::GetFocus() : window_, &place);
    at = {place.left, place.bottom};
  }
  const HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, kUndoCommand, WideOfAnsi(app::texts::kUndoAction).c_str());
  ::AppendMenuW(menu, MF_STRING, kHistoryCommand, WideOfAnsi(app::texts::kHistoryAction).c_str());
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                   nullptr);
  ::DestroyMenu(menu);
}

void MainWindow::UndoLastIntake() {
  std::optional<Generation> newest;
  RunReportingErrors(*shell_, [&] {
    newest = SoundGeneration(ResolvedExchange(state_.exchange.Resolve()), std::nullopt);
  });
  if (!newest) return;
  // Putting tables back is not what Enter alone should do: Cancel is the default.
  const int answer = ::MessageBoxW(window_, WideOfAnsi(UndoQuestion(*newest)).c_str(),
                                   WideOfAnsi(app::texts::kUndoTitle).c_str(),
                                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDOK) return;
  // The generation asked about, even if another run has kept a newer one meanwhile.
  RunReportingErrors(*shell_, [&] { tto::RunUndo(state_, *shell_, newest->number); });
}

void MainWindow::ShowHistory() {
  std::string text;
  RunReportingErrors(*shell_, [&] {
    const std::filesystem::path folder = state_.exchange.Resolve();
    const std::filesystem::path resolved = ResolvedExchange(folder);
    text = HistoryText(folder, ListGenerations(resolved), ReadRunHistory(resolved));
  });
  if (!text.empty()) ShowHistoryWindow(window_, text, fonts_.dialog);
}

void MainWindow::ShowHelp(std::optional<int> context) {
  const std::filesystem::path helpFile = ProgramFile(app::kHelpFileName);
  // Velmora's help lies in Velmora's folder; away from it, this program's own guide, which
  // the installer puts beside the program, is the help there is.
  std::optional<std::string> problem;
  if (!files::IsRegularFile(helpFile)) {
    if (!shell_->Ask(app::texts::NoHelpFileOfferGuide(PathToAnsi(helpFile)),
                     app::texts::kOpenGuide)) {
      return;
    }
    problem = OpenGuide(window_, ProgramFile(app::kGuideFileName));
  } else {
    problem = OpenHtmlHelp(window_, helpFile, context);
  }
  if (problem) shell_->ShowMessage(*problem, MessageKind::Warning);
}

std::filesystem::path MainWindow::ProgramFile(const char* name) const {
  return FileInFolder(programFolder_, name);
}

}  // namespace tto::winapp
