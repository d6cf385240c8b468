// TransTarvosOrdalis.exe: the window on Windows, stand-alone or inside Velmora's window.

#include "os/Env.h"
#include "os/ProgramArguments.h"
#include "os/windows/Win32.h"
// After windows.h, which it needs.
#include <objbase.h>
#include "winapp/MainWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // COM on this thread: the file dialog and the screen readers' annotations use it.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::vector<std::string> parameters = tto::os::ProgramArguments(0, nullptr);
  const std::filesystem::path executable = tto::os::Env::Current().RunningExecutable();
  tto::winapp::MainWindow window(parameters, executable.parent_path());
  return window.Run();
}
