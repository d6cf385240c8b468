#include "os/ProgramArguments.h"

#include <cstdio>

#include "os/windows/WideText.h"
#include "os/windows/Win32.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace tto::os {

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(windows::Utf8Of(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void PrepareStandardStreams() {
  ::SetConsoleOutputCP(CP_UTF8);
  // A console keeps its own way: what is printed shows at once.
  if (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_CHAR) {
    std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
  }
}

}  // namespace tto::os
