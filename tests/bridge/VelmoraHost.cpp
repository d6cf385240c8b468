// A stand-in for Velmora in the Wine tests: a Windows program with a top-level window (with
// a menu bar, as Velmora's has) and a child panel, that starts the bridge the way Velmora
// does, from the bridge's folder with a mode word and the panel's handle in hexadecimal,
// and waits for it while it keeps pumping messages.
//   VelmoraHost.exe BRIDGE MODE
// Talks to the test through its standard streams. Out, one line each:
//   panel HWND X Y     the panel's handle and its client origin on the screen
//   calling MS         the moment (Unix milliseconds) just before the bridge is started
//   bridge ended N     the bridge's exit status; the host then ends with that status
// In: the line "close" closes the top-level window (as the user closing Velmora's window).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

HWND topLevel = nullptr;

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

DWORD WINAPI ReadCommands(void*) {
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::strncmp(line, "close", 5) == 0) PostMessageW(topLevel, WM_CLOSE, 0, 0);
  }
  return 0;
}

long long UnixMilliseconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) |
                          static_cast<long long>(now.dwLowDateTime);
  return (ticks - 116444736000000000LL) / 10000;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: VelmoraHost BRIDGE MODE\n");
    return 64;
  }
  const std::wstring bridge = argv[1];
  const std::wstring mode = argv[2];
  const HINSTANCE instance = GetModuleHandleW(nullptr);

  WNDCLASSW type{};
  type.lpfnWndProc = HostProcedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));  // NOLINT
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);      // NOLINT
  type.lpszClassName = L"VelmoraHost";
  RegisterClassW(&type);

  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, 1, L"Archivo");
  AppendMenuW(menu, MF_STRING, 2, L"Horario");
  topLevel = CreateWindowExW(0, type.lpszClassName, L"Velmora", WS_OVERLAPPEDWINDOW, 60, 40, 760,
                             420, nullptr, menu, instance, nullptr);
  // The panel that Velmora hands over: a bordered child away from the corner, so that its
  // client origin is neither the top-level window's nor (0,0).
  HWND panel =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_WHITERECT, 48,
                      32, 640, 272, topLevel, nullptr, instance, nullptr);
  if (topLevel == nullptr || panel == nullptr) {
    std::fprintf(stderr, "VelmoraHost: cannot create the windows\n");
    return 1;
  }
  ShowWindow(topLevel, SW_SHOWNORMAL);
  UpdateWindow(topLevel);

  POINT origin{0, 0};
  ClientToScreen(panel, &origin);
  std::printf("panel %lX %ld %ld\n",
              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(panel)), origin.x,
              origin.y);

  CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr);

  wchar_t handle[16];
  wsprintfW(handle, L"%lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(panel)));
  std::wstring commandLine = L"\"" + bridge + L"\" " + mode + L" " + handle;
  std::wstring folder = bridge.substr(0, bridge.find_last_of(L"\\/"));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::printf("calling %lld\n", UnixMilliseconds());
  std::fflush(stdout);
  if (!CreateProcessW(bridge.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    std::printf("bridge ended -1 (cannot start it: error %lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);

  for (;;) {
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  std::printf("bridge ended %lu\n", status);
  std::fflush(stdout);
  if (IsWindow(topLevel)) DestroyWindow(topLevel);
  return static_cast<int>(status);
}
