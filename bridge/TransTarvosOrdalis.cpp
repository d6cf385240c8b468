// TransTarvosOrdalis.exe, the bridge between Velmora under Wine and our native window.
//
// Velmora is a Windows program; on Linux it runs under Wine and starts
// TransTarvosOrdalis.exe from its own folder with a mode word and the handle of one of its
// windows. A Windows handle means nothing to an X11 program, so this small Win32 program
// answers that call: it finds the X window behind the host (Wine keeps it in the property
// "__wine_x11_whole_window" of the top-level window only) and where the host's client area
// lies in it, works out the Unix paths of its own folder (Velmora.ini, SUNEL.chm) and of
// C:\ZTEMP, and starts the native program with Velmora's two parameters exactly as given.
// Everything else travels in the environment (TTO_BRIDGE_*, wine/BridgeProtocol.h), so that the
// native program sees the parameter count that selects hosted mode. The native program runs as a
// Unix process started through Wine's ntdll; we wait for it on a worker thread while this thread
// keeps pumping messages (a child window of ours lives in the host, and the host sends it
// messages), and exit with its status.
//
// Built with MinGW as a 32-bit and a 64-bit program from this one source: a 32-bit Wine
// prefix runs only the first, a 64-bit one either.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

// The one header of ours: plain C++, no include of its own.
#include "wine/BridgeProtocol.h"

namespace {

namespace protocol = tto::bridge;

constexpr const wchar_t* kTitle = L"TransTarvosOrdalis";
// env(1) runs the native program: it is the one way to hand it an environment of our
// choosing, since Wine starts Unix programs with its own Unix environment.
constexpr const char* kEnv = "/usr/bin/env";
// Variables that bundled Wine runtimes set for their own libraries; inherited, they would
// make the native program load the wrong Qt or C++ library.
constexpr const char* kRuntimeVariables[] = {"LD_LIBRARY_PATH", "LD_PRELOAD", "QT_PLUGIN_PATH",
                                             "QT_QPA_PLATFORM_PLUGIN_PATH", "QML2_IMPORT_PATH"};
// How long the host may take to answer before we call it hung.
constexpr UINT kHostPatienceMs = 5000;
// env's statuses when it cannot run the program: not executable, not found.
constexpr int kCannotRun = 126;
constexpr int kNotFound = 127;

// An NTSTATUS: the program's exit status (0 to 255), or a negative failure code.
using Status = LONG;
using SpawnFunction = Status(__cdecl*)(char* const* argv, int wait);
using UnixNameFunction = char*(__cdecl*)(const wchar_t* dosName);

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::wstring Hex(std::uintptr_t value) {
  wchar_t buffer[24];
  wsprintfW(buffer, L"%lX", static_cast<unsigned long>(value));
  return buffer;
}

// A failure of the bridge: what happened and what to do, for the message box.
struct Failure {
  std::wstring text;
};

void ShowFailure(const Failure& failure) {
  MessageBoxW(nullptr, failure.text.c_str(), kTitle,
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

// The folder of this executable, without a trailing backslash.
std::wstring OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Wine's own entry points; outside Wine they do not exist.
struct Wine {
  SpawnFunction spawn = nullptr;
  UnixNameFunction unixName = nullptr;

  static std::optional<Wine> Find() {
    Wine wine;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
      wine.spawn = reinterpret_cast<SpawnFunction>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "__wine_unix_spawnvp")));
    }
    if (HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll")) {
      wine.unixName = reinterpret_cast<UnixNameFunction>(
          reinterpret_cast<void*>(GetProcAddress(kernel32, "wine_get_unix_file_name")));
    }
    if (wine.spawn == nullptr || wine.unixName == nullptr) return std::nullopt;
    return wine;
  }

  // The Unix path of a Windows path (letter case resolved where the file exists); empty
  // when the drive has no Unix folder.
  std::string UnixPath(const std::wstring& dosPath) const {
    char* name = unixName(dosPath.c_str());
    if (name == nullptr) return {};
    std::string path(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
  }
};

// The handle parameter: one to eight hexadecimal digits, without a prefix, as Velmora
// writes it. Anything else is passed on untouched, and the native program says what is
// wrong with it.
std::optional<std::uint32_t> ParseHandle(const std::wstring& text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const wchar_t c : text) {
    if (!std::iswxdigit(c) || c > 0x7F) return std::nullopt;
    const std::uint32_t digit =
        c <= L'9' ? c - L'0' : (static_cast<std::uint32_t>(std::towupper(c)) - L'A' + 10);
    value = value * 16 + digit;
  }
  return value;
}

// A 32-bit handle as Windows widens it for 64-bit programs: sign-extended.
HWND HandleFromValue(std::uint32_t value) {
  return reinterpret_cast<HWND>(
      static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));  // NOLINT
}

// Where the native window goes: the X window of the host's top-level window, the host's
// client origin relative to that top-level window's frame, and the frame's size. Wine's X
// window covers the whole frame when Wine draws the decorations and only the part inside
// them when a window manager draws them; the native side tells which from the X window's
// size.
struct Placement {
  std::uintptr_t xWindow = 0;
  POINT offset{};
  SIZE frame{};
};

std::wstring HostName(std::uint32_t handle) {
  return L"La ventana de Velmora (identificador " + Hex(handle) + L")";
}

// The placement of the native window inside the host window, or the failure to report.
// A hung host fails at once: every later call that crosses into its process would wait
// for it forever.
Placement FindPlacement(HWND host, std::uint32_t handle, Failure& failure) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(host, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kHostPatienceMs,
                          &answer) == 0) {
    failure.text = HostName(handle) +
                   L" no responde, y el convertidor no puede abrirse dentro de ella.\r\n"
                   L"Espere a que Velmora responda y vuelva a intentarlo.";
    return {};
  }
  const HWND top = GetAncestor(host, GA_ROOT);
  Placement placement;
  placement.xWindow =
      reinterpret_cast<std::uintptr_t>(GetPropA(top, "__wine_x11_whole_window"));  // NOLINT
  if (placement.xWindow == 0) {
    failure.text = HostName(handle) +
                   L" no tiene ventana de X11 en la que abrir el convertidor.\r\n"
                   L"El convertidor se integra en Velmora cuando Wine usa su controlador de "
                   L"X11 (no el de Wayland): ejecute Velmora en una sesi\u00F3n X11, o con "
                   L"DISPLAY definido y sin el controlador de Wayland.";
    return {};
  }
  RECT frame{};
  GetWindowRect(top, &frame);
  POINT origin{0, 0};
  MapWindowPoints(host, HWND_DESKTOP, &origin, 1);
  placement.offset = {origin.x - frame.left, origin.y - frame.top};
  placement.frame = {frame.right - frame.left, frame.bottom - frame.top};
  return placement;
}

// Wine draws the host's windows into its X window over any X child of ours, unless the
// Win32 side leaves that part out: a do-nothing child window covers the host's client
// area, and every window from the host up clips its children. Both are undone at the end,
// since the host's window outlives us.
class Cover {
 public:
  explicit Cover(HWND host) {
    WNDCLASSW type{};
    type.lpfnWndProc = Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"TransTarvosOrdalisCover";
    RegisterClassW(&type);
    for (HWND window = host; window != nullptr; window = GetAncestor(window, GA_PARENT)) {
      if (window == GetDesktopWindow()) break;
      const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
      if ((style & WS_CLIPCHILDREN) == 0) {
        SetWindowLongPtrW(window, GWL_STYLE, style | WS_CLIPCHILDREN);
        clipped_.push_back(window);
      }
      if ((style & WS_CHILD) == 0) break;
    }
    RECT client{};
    GetClientRect(host, &client);
    window_ =
        CreateWindowExW(0, type.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                        client.right, client.bottom, host, nullptr, type.hInstance, nullptr);
    if (window_ != nullptr) {
      SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    host_ = host;
  }

  ~Cover() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    for (HWND window : clipped_) {
      if (!IsWindow(window)) continue;
      SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~WS_CLIPCHILDREN);
    }
    if (IsWindow(host_)) RedrawWindow(host_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }

  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
      case WM_NCHITTEST:
        return HTTRANSPARENT;
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }

  HWND host_ = nullptr;
  HWND window_ = nullptr;
  std::vector<HWND> clipped_;
};

// NAME=VALUE, as env(1) takes a variable.
std::string Assignment(const char* name, const std::string& value) {
  return std::string(name) + "=" + value;
}

// The program to start: the path that install-bridge left beside us, else the name, looked
// up on the Unix PATH.
std::string NativeProgram(const std::wstring& folder) {
  const std::wstring file = folder + L"\\" + protocol::kProgramPathFileNameWide;
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return protocol::kNativeProgramName;
  std::string text(protocol::kProgramPathFileLimit, '\0');
  DWORD read = 0;
  ReadFile(handle, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(handle);
  text.resize(read);
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text.empty() ? std::string(protocol::kNativeProgramName) : text;
}

// The native program, started and waited for on a worker thread.
struct Job {
  SpawnFunction spawn = nullptr;
  std::vector<std::string> arguments;
  Status status = 0;
};

DWORD WINAPI RunJob(void* parameter) {
  auto* job = static_cast<Job*>(parameter);
  std::vector<char*> argv;
  for (std::string& argument : job->arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  job->status = job->spawn(argv.data(), 1);
  return 0;
}

// Runs the job to its end while dispatching this thread's messages.
Status RunPumping(Job& job) {
  HANDLE thread = CreateThread(nullptr, 0, RunJob, &job, 0, nullptr);
  if (thread == nullptr) return static_cast<Status>(0xC0000001);  // STATUS_UNSUCCESSFUL
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  CloseHandle(thread);
  return job.status;
}

// Velmora reads the outcome from its settings file; a call that never reached the native
// program leaves 0 there ("nothing completed"), never an earlier call's value.
void WriteNothingCompleted(const std::wstring& folder) {
  const std::wstring ini = folder + L"\\Velmora.ini";
  WritePrivateProfileStringW(L"Transformadores", L"Transformado", L"0", ini.c_str());
}

int Bridge(const std::vector<std::wstring>& parameters) {
  const std::wstring folder = OwnFolder();
  const bool hosted = parameters.size() == 2;
  auto fail = [&](const Failure& failure) {
    ShowFailure(failure);
    if (hosted) WriteNothingCompleted(folder);
    return 1;
  };

  const std::optional<Wine> wine = Wine::Find();
  if (!wine) {
    return fail(
        {L"Este TransTarvosOrdalis.exe es el puente para usar el convertidor desde "
         L"Velmora bajo Wine en Linux, y solo funciona all\u00ED.\r\n"
         L"En Windows, ponga en la carpeta de Velmora el programa TransTarvosOrdalis "
         L"para Windows."});
  }

  const std::string program = NativeProgram(folder);
  Job job;
  job.spawn = wine->spawn;
  job.arguments.push_back(kEnv);
  for (const char* variable : kRuntimeVariables) {
    job.arguments.push_back("-u");
    job.arguments.push_back(variable);
  }
  job.arguments.push_back(Assignment(protocol::kFolder, wine->UnixPath(folder)));
  job.arguments.push_back(Assignment(protocol::kExchange, wine->UnixPath(L"C:\\ZTEMP")));

  std::optional<Cover> cover;
  if (hosted) {
    // The handle the rest belongs to: a stale environment never places a later call.
    job.arguments.push_back(Assignment(protocol::kHandle, Utf8(parameters[1])));
    const std::optional<std::uint32_t> handle = ParseHandle(parameters[1]);
    const HWND host = handle ? HandleFromValue(*handle) : nullptr;
    // Handle 0, a text that is no handle, or a handle that names no window: the native
    // program treats them as without the bridge (top-level window, or its message).
    if (host != nullptr && IsWindow(host)) {
      Failure failure;
      const Placement placement = FindPlacement(host, *handle, failure);
      if (!failure.text.empty()) return fail(failure);
      job.arguments.push_back(Assignment(protocol::kXWindow, "0x" + Utf8(Hex(placement.xWindow))));
      job.arguments.push_back(Assignment(
          protocol::kOffset,
          std::to_string(placement.offset.x) + "," + std::to_string(placement.offset.y)));
      job.arguments.push_back(Assignment(
          protocol::kFrame,
          std::to_string(placement.frame.cx) + "," + std::to_string(placement.frame.cy)));
      // An X window id names a window of the X server Wine draws on: the native program
      // must use that server too, also on a desktop whose default is Wayland.
      job.arguments.push_back("QT_QPA_PLATFORM=xcb");
      cover.emplace(host);
    }
  }
  job.arguments.push_back(program);
  for (const std::wstring& parameter : parameters) job.arguments.push_back(Utf8(parameter));

  const Status status = RunPumping(job);
  cover.reset();
  if (status == kCannotRun || status == kNotFound) {
    return fail({L"No se pudo iniciar el programa TransTarvosOrdalis de Linux (" + Wide(program) +
                 L").\r\nInst\u00E1lelo, y ponga este puente en la carpeta de Velmora con la "
                 L"orden:\r\n    transtarvos install-bridge CARPETA_DE_VELMORA"});
  }
  if (status < 0 || status > 255) {
    return fail({L"El programa TransTarvosOrdalis de Linux (" + Wide(program) +
                 L") termin\u00F3 de forma anormal (estado 0x" +
                 Hex(static_cast<std::uint32_t>(status)) +
                 L").\r\nCompruebe en Velmora las tablas de C:\\ZTEMP y repita el proceso."});
  }
  return static_cast<int>(status);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> parameters;
  for (int i = 1; i < count; ++i) parameters.emplace_back(arguments[i]);
  LocalFree(arguments);
  return Bridge(parameters);
}
