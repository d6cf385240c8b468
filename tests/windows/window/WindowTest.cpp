// TransTarvosOrdalis.exe, the Win32 window, driven from outside as Velmora and a person
// would: started on its own or with a mode word and the handle of a panel of a host window
// made here, its controls found by their identifiers and pressed (BM_CLICK), its file
// dialog and message boxes found, read and answered, and Velmora.ini read afterwards.
// Under Wine a window placed inside another process's window works but is not drawn, so
// the hosted cases check what Win32 reports, never the picture.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "os/windows/Win32.h"
// After windows.h, which it needs.
#include <initguid.h>
#include <oleacc.h>
#include "tests/support/ProgramState.h"
#include "tests/support/ScratchFolder.h"

namespace tto::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kProgram = fs::path(TTO_BINARY_DIR) / "winapp" / "TransTarvosOrdalis.exe";
const fs::path kExample = fs::path(TTO_SOURCE_DIR) / "examples" / "centro.xml";

// The controls' identifiers (winapp/MainWindow.h).
constexpr int kExportButton = 101;
constexpr int kImportButton = 102;
constexpr int kHelpButton = 103;
constexpr int kCloseButton = 104;
constexpr int kUndoCommand = 201;
constexpr int kHistoryCommand = 202;
// The history window's text box and button (winapp/HistoryWindow.h).
constexpr int kHistoryText = 301;
constexpr int kHistoryClose = 302;
// The static control that holds a message box's text.
constexpr int kMessageText = 0xFFFF;

// Handles this test's own window messages while it waits: the host window lives here, and
// a window of another process inside it sends it messages.
void PumpFor(std::chrono::milliseconds time) {
  const auto end = Clock::now() + time;
  do {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < end);
}

// Waits (pumping) until found answers a window; nullptr after 20 s.
HWND WaitFor(const std::function<HWND()>& found) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    if (const HWND window = found()) return window;
    PumpFor(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// Waits (pumping) until the window is gone; at most 20 s.
void WaitGone(HWND window) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (::IsWindow(window) && Clock::now() < deadline) {
    PumpFor(std::chrono::milliseconds(20));
  }
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A top-level window of process id with the class (and the title, when given).
HWND TopLevelOf(DWORD process, const wchar_t* type, const wchar_t* title = nullptr) {
  struct Search {
    DWORD process;
    const wchar_t* type;
    const wchar_t* title;
    HWND found = nullptr;
  } search{process, type, title};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !::IsWindowVisible(window) || ClassOf(window) != s.type) {
          return TRUE;
        }
        if (s.title != nullptr && TextOf(window) != s.title) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A control anywhere under window, by its identifier.
HWND ControlOf(HWND window, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(child) != s.id) return TRUE;
        s.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A panel (Draw3D1, 2 or 3) of the window, by its name.
HWND PanelOf(HWND window, const wchar_t* name) {
  return ::FindWindowExW(window, nullptr, L"TDraw3D", name);
}

// The place of a child in its parent's client area: left, top, width, height.
RECT PlaceOf(HWND child) {
  RECT rectangle;
  ::GetWindowRect(child, &rectangle);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&rectangle), 2);
  return {rectangle.left, rectangle.top, rectangle.right - rectangle.left,
          rectangle.bottom - rectangle.top};
}

// What a screen reader hears as a control's name.
std::wstring AccessibleName(HWND control) {
  static const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
    return L"(no accessible object)";
  }
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text = L"(no name)";
  if (SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr) {
    text = name;
    ::SysFreeString(name);
  }
  accessible->Release();
  return text;
}

void Press(HWND button) {
  ::PostMessageW(button, BM_CLICK, 0, 0);
}

// A run of the program, from a copy of it in a folder of its own (where it keeps its
// Velmora.ini), with the given parameters.
class Program {
 public:
  explicit Program(const std::wstring& parameters) {
    program_ = folder_ / "TransTarvosOrdalis.exe";
    fs::copy_file(kProgram, program_);
    std::wstring command = L"\"" + program_.wstring() + L"\" " + parameters;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 folder_.path().c_str(), &startup, &process));
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
    id_ = process.dwProcessId;
  }
  ~Program() {
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_, 1);
    ::CloseHandle(process_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Id() const { return id_; }
  // Waits (pumping) for the end; answers whether it ended, and its status.
  bool Ended(DWORD* status = nullptr) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      if (Clock::now() > deadline) return false;
      PumpFor(std::chrono::milliseconds(50));
    }
    if (status != nullptr) ::GetExitCodeProcess(process_, status);
    return true;
  }
  // The message box the program shows now: its text, once answered with the button (OK,
  // or Cancel for a question).
  std::wstring AnswerMessage(WPARAM button = IDOK) {
    const HWND box = WaitFor([&] { return TopLevelOf(id_, L"#32770", L"TransTarvosOrdalis"); });
    if (box == nullptr) return L"(no message box)";
    const std::wstring text = TextOf(::GetDlgItem(box, kMessageText));
    ::PostMessageW(box, WM_COMMAND, button, 0);
    // Gone before the next is looked for, which would otherwise find this one again.
    WaitGone(box);
    return text;
  }
  std::string Settings() const { return ReadFileBytes(folder_ / "Velmora.ini"); }
  bool HasSettings() const { return fs::exists(folder_ / "Velmora.ini"); }

 private:
  ScratchFolder folder_;
  fs::path program_;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// A stand-in for Velmora's window: a top-level window with a child panel, in this process.
class Host {
 public:
  Host() {
    static const bool registered = [] {
      WNDCLASSW type{};
      type.lpfnWndProc = ::DefWindowProcW;
      type.hInstance = ::GetModuleHandleW(nullptr);
      type.lpszClassName = L"VelmoraStandIn";
      return ::RegisterClassW(&type) != 0;
    }();
    (void)registered;
    top_ = ::CreateWindowExW(0, L"VelmoraStandIn", L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                             10, 800, 500, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    panel_ =
        ::CreateWindowExW(0, L"VelmoraStandIn", L"panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                          40, 30, 700, 400, top_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ~Host() { ::DestroyWindow(top_); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HWND Panel() const { return panel_; }
  // The panel's handle as Velmora passes it: hexadecimal digits without a prefix.
  std::wstring HandleText() const {
    wchar_t text[20];
    std::swprintf(text, 20, L"%llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(panel_)));
    return text;
  }
  // Our window inside the panel, once shown (the program shows it when it is laid out).
  HWND Hosted() const {
    return WaitFor([&]() -> HWND {
      const HWND window = ::FindWindowExW(panel_, nullptr, L"TMForm", nullptr);
      return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
    });
  }

 private:
  HWND top_ = nullptr;
  HWND panel_ = nullptr;
};

TEST(StandAloneWindow, ShowsTheLayoutWithItsControlsInTheirPlaces) {
  Program program(L"");
  const HWND window = WaitFor([&] { return TopLevelOf(program.Id(), L"TMForm"); });
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf(window), L"Exportar e importar datos entre Velmora y Ordalis");
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  RECT client;
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 632);
  EXPECT_EQ(client.bottom, 266);

  struct Expected {
    const wchar_t* panel;
    RECT panelPlace;
    int control;
    RECT controlPlace;
    const wchar_t* caption;
  };
  const Expected expected[] = {
      {L"Draw3D2", {0, 0, 315, 169}, kExportButton, {96, 120, 89, 25}, L"Aceptar"},
      {L"Draw3D3", {316, 0, 317, 169}, kImportButton, {96, 120, 89, 25}, L"Aceptar"},
      {L"Draw3D1", {0, 168, 633, 97}, kHelpButton, {48, 40, 75, 25}, L"F1 Ayuda"},
      {L"Draw3D1", {0, 168, 633, 97}, kCloseButton, {256, 32, 89, 25}, L"&Salir"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.caption);
    const HWND panel = PanelOf(window, e.panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(::IsWindowVisible(panel));
    const RECT panelPlace = PlaceOf(panel);
    EXPECT_EQ(std::memcmp(&panelPlace, &e.panelPlace, sizeof(RECT)), 0)
        << panelPlace.left << "," << panelPlace.top << " " << panelPlace.right << "x"
        << panelPlace.bottom;
    const HWND button = ::GetDlgItem(panel, e.control);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ClassOf(button), L"Button");
    EXPECT_EQ(TextOf(button), e.caption);
    const RECT place = PlaceOf(button);
    EXPECT_EQ(std::memcmp(&place, &e.controlPlace, sizeof(RECT)), 0)
        << place.left << "," << place.top << " " << place.right << "x" << place.bottom;
  }

  // Screen readers find the controls by their names. (The run buttons' names by
  // direction, "Exportar a Velmora" and "Importar de Velmora", come from Windows' annotation
  // service, which Wine 8 does not apply: under Wine they read their caption.)
  EXPECT_EQ(AccessibleName(ControlOf(window, kHelpButton)), L"F1 Ayuda");
  EXPECT_EQ(AccessibleName(ControlOf(window, kCloseButton)), L"Salir");  // the mnemonic aside

  // Help without SUNEL.chm beside the program: said, by the button and by F1, with this
  // program's own guide offered. Declined, nothing more; accepted where the guide is not
  // beside the program (this copy has none), that is said.
  Press(ControlOf(window, kHelpButton));
  const std::wstring offer = program.AnswerMessage(IDCANCEL);
  EXPECT_NE(offer.find(L"No existe el archivo de ayuda"), std::wstring::npos) << offer;
  EXPECT_NE(offer.find(L"gu\u00EDa de uso de TransTarvosOrdalis"), std::wstring::npos) << offer;
  ::PostMessageW(ControlOf(window, kExportButton), WM_KEYDOWN, VK_F1, 0);
  EXPECT_NE(program.AnswerMessage(IDOK).find(L"SUNEL.chm"), std::wstring::npos);
  const std::wstring noGuide = program.AnswerMessage();
  EXPECT_NE(noGuide.find(L"No se encuentra la gu\u00EDa de uso"), std::wstring::npos) << noGuide;
  EXPECT_NE(noGuide.find(L"guia-de-uso.html"), std::wstring::npos) << noGuide;

  // Salir closes it; stand-alone, nothing is written for Velmora.
  Press(ControlOf(window, kCloseButton));
  DWORD status = 1;
  ASSERT_TRUE(program.Ended(&status));
  EXPECT_EQ(status, 0u);
  EXPECT_FALSE(program.HasSettings());
}

TEST(StandAloneWindow, AHandleThatIsNoNumberIsSaidAndTheWindowStaysOnItsOwn) {
  Program program(L"exportar xyz");
  EXPECT_EQ(program.AnswerMessage(), L"'$xyz' no es un valor entero v\u00E1lido");
  const HWND window = WaitFor([&] { return TopLevelOf(program.Id(), L"TMForm"); });
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE((::GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
  EXPECT_TRUE(::IsWindowVisible(PanelOf(window, L"Draw3D3")));
  Press(ControlOf(window, kCloseButton));
  ASSERT_TRUE(program.Ended());
  EXPECT_FALSE(program.HasSettings());
}

TEST(StandAloneWindow, HandleZeroNamesNoParentYetHostedModeHolds) {
  Program program(L"exportar 0");
  const HWND window = WaitFor([&] { return TopLevelOf(program.Id(), L"TMForm"); });
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(::GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_BORDER | WS_CHILD));
  RECT place;
  ::GetWindowRect(window, &place);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  EXPECT_FALSE(::IsWindowVisible(PanelOf(window, L"Draw3D3")));
  // Alt+S, as the keyboard gives it to the focused button, is Salir.
  ::PostMessageW(ControlOf(window, kExportButton), WM_SYSCHAR, L's', 1 << 29);
  ASSERT_TRUE(program.Ended());
  EXPECT_EQ(program.Settings(), "[Transformadores]\r\nTransformado=0\r\n");
}

struct HostedCase {
  const wchar_t* mode;
  bool intakeShown;
  bool returnShown;
};

class HostedWindow : public ::testing::TestWithParam<HostedCase> {};

TEST_P(HostedWindow, LivesInTheHostsPanelAndWritesZeroWhenClosedWithoutARun) {
  const HostedCase& c = GetParam();
  Host host;
  Program program(std::wstring(c.mode) + L" " + host.HandleText());
  const HWND window = host.Hosted();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::GetParent(window), host.Panel());
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
  const RECT place = PlaceOf(window);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  const HWND intake = PanelOf(window, L"Draw3D2");
  const HWND result = PanelOf(window, L"Draw3D3");
  EXPECT_EQ(::IsWindowVisible(intake) != FALSE, c.intakeShown);
  EXPECT_EQ(::IsWindowVisible(result) != FALSE, c.returnShown);
  // The panel asked for fills the window's client area; the strip stays in its place.
  RECT client;
  ::GetClientRect(window, &client);
  if (c.intakeShown != c.returnShown) {
    const RECT filled = PlaceOf(c.intakeShown ? intake : result);
    EXPECT_EQ(filled.left, 0);
    EXPECT_EQ(filled.top, 0);
    EXPECT_EQ(filled.right, client.right);
    EXPECT_EQ(filled.bottom, client.bottom);
  }
  EXPECT_EQ(PlaceOf(PanelOf(window, L"Draw3D1")).top, 168);

  Press(ControlOf(window, kCloseButton));
  ASSERT_TRUE(program.Ended());
  EXPECT_EQ(program.Settings(), "[Transformadores]\r\nTransformado=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, HostedWindow,
                         ::testing::Values(HostedCase{L"EXPORTAR", true, false},
                                           HostedCase{L"Importar", false, true},
                                           HostedCase{L"convertir", true, true}),
                         [](const auto& info) {
                           std::string name;
                           for (const wchar_t* c = info.param.mode; *c != 0; ++c) {
                             name += static_cast<char>(*c);
                           }
                           return name;
                         });

// The file dialog the run opens now ("Archivo XML"), once answered: with a file, or
// cancelled when file is empty.
void AnswerFileDialog(Program& program, const fs::path& file) {
  const HWND dialog = WaitFor([&] { return TopLevelOf(program.Id(), L"#32770", L"Archivo XML"); });
  ASSERT_NE(dialog, nullptr);
  if (file.empty()) {
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The name's box: a combo box (cmb13) in the dialogs of today, an edit box (edt1) before.
  HWND name = ::GetDlgItem(dialog, 0x47C);
  if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
  ASSERT_NE(name, nullptr);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(HostedRun, NoFileLeavesMinusOneAndAnIntakeLeavesOneAndItsTables) {
  const fs::path exchange = L"C:\\ZTEMP";
  fs::create_directories(exchange);
  {
    SCOPED_TRACE("cancelled");
    Host host;
    Program program(L"exportar " + host.HandleText());
    const HWND window = host.Hosted();
    ASSERT_NE(window, nullptr);
    Press(ControlOf(window, kExportButton));
    AnswerFileDialog(program, {});
    EXPECT_EQ(program.AnswerMessage(), L"No existe archivo");
    ASSERT_TRUE(program.Ended());
    EXPECT_EQ(program.Settings(), "[Transformadores]\r\nTransformado=-1\r\n");
  }
  {
    SCOPED_TRACE("intake");
    ScratchFolder schools;
    const fs::path school = schools / "centro.xml";
    fs::copy_file(kExample, school);
    fs::remove(exchange / "PROFT.DBF");
    Host host;
    Program program(L"exportar " + host.HandleText());
    const HWND window = host.Hosted();
    ASSERT_NE(window, nullptr);
    Press(ControlOf(window, kExportButton));
    AnswerFileDialog(program, school);
    const std::wstring message = program.AnswerMessage();
    EXPECT_EQ(message.rfind(L"Proceso finalizado", 0), 0u) << message.size();
    EXPECT_NE(message.find(L"PROFT 60"), std::wstring::npos);
    ASSERT_TRUE(program.Ended());
    EXPECT_EQ(program.Settings(), "[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_TRUE(fs::exists(exchange / "PROFT.DBF"));
  }
}

// The panels' context menu, stand-alone: its undo asks first, then puts back the tables the
// last intake replaced; its history shows the runs.
TEST(StandAloneWindow, UndoAsksThenPutsBackTheTablesAndTheHistoryShowsTheRuns) {
  IsolateProgramState();  // the kept tables go to a scratch LOCALAPPDATA, for the program too
  const fs::path exchange = L"C:\\ZTEMP";
  fs::remove_all(exchange);
  fs::create_directories(exchange);
  // The schools in a folder of the test's, named as the file dialog takes them.
  ScratchFolder schools;
  const fs::path schoolA = schools / "realistic.xml";
  const fs::path schoolB = schools / "centro.xml";
  fs::copy_file(fs::path(TTO_FIXTURES_DIR) / "school" / "realistic.xml", schoolA);
  fs::copy_file(kExample, schoolB);
  Program program(L"");
  const HWND window = WaitFor([&] { return TopLevelOf(program.Id(), L"TMForm"); });
  ASSERT_NE(window, nullptr);
  for (const fs::path& school : {schoolA, schoolB}) {
    Press(ControlOf(window, kExportButton));
    AnswerFileDialog(program, school);
    const std::wstring message = program.AnswerMessage();
    ASSERT_EQ(message.rfind(L"Proceso finalizado", 0), 0u) << school << ": " << message;
  }
  const auto b = FolderSnapshot(exchange);
  const auto answerUndo = [&](int button) {
    const HWND box = WaitFor([&] {
      return TopLevelOf(program.Id(), L"#32770", L"Deshacer la \u00FAltima exportaci\u00F3n");
    });
    if (box == nullptr) return std::wstring(L"(no question)");
    const std::wstring text = TextOf(::GetDlgItem(box, kMessageText));
    ::PostMessageW(box, WM_COMMAND, button, 0);
    WaitGone(box);
    return text;
  };

  ::PostMessageW(window, WM_COMMAND, kUndoCommand, 0);
  const std::wstring question = answerUndo(IDCANCEL);
  EXPECT_NE(question.find(L"centro.xml"), std::wstring::npos);
  EXPECT_NE(question.find(L"copia 2"), std::wstring::npos);
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(FolderSnapshot(exchange), b);

  ::PostMessageW(window, WM_COMMAND, kUndoCommand, 0);
  answerUndo(IDOK);
  EXPECT_EQ(program.AnswerMessage().rfind(L"Proceso finalizado", 0), 0u);
  const auto a = FolderSnapshot(exchange);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.contains("PROFT.DBF"));

  ::PostMessageW(window, WM_COMMAND, kHistoryCommand, 0);
  const HWND history =
      WaitFor([&] { return TopLevelOf(program.Id(), L"TTOHistory", L"Historial"); });
  ASSERT_NE(history, nullptr);
  // An edit box of another process gives its text only when asked by message.
  const HWND box = ::GetDlgItem(history, kHistoryText);
  std::wstring shown(static_cast<std::size_t>(::SendMessageW(box, WM_GETTEXTLENGTH, 0, 0)) + 1,
                     L'\0');
  shown.resize(static_cast<std::size_t>(
      ::SendMessageW(box, WM_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(shown.data()))));
  EXPECT_NE(shown.find(L"deshacer  finalizado"), std::wstring::npos) << shown;
  EXPECT_NE(shown.find(L"exportaci\u00F3n  finalizado"), std::wstring::npos);
  Press(::GetDlgItem(history, kHistoryClose));
  WaitGone(history);
  EXPECT_FALSE(::IsWindow(history));

  Press(ControlOf(window, kCloseButton));
  ASSERT_TRUE(program.Ended());
}

}  // namespace
}  // namespace tto::testing
