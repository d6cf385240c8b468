/*
 * Opens the program's help. The compiled help file opens through the HTML Help function, loaded at
 * run time, either at a context number or at its contents. The guide opens through the shell's
 * open action. Each function returns a message to show when its file is missing or cannot be
 * opened, and nothing on success.
 */
#include "winapp/HtmlHelp.h"

#include <shellapi.h>

#include "app/WindowTexts.h"
#include "base/AnsiText.h"
#include "os/Files.h"

namespace tto::winapp {

namespace {

// The HTML Help API's commands (htmlhelp.h).
constexpr UINT kDisplayContents = 0x0001;  // HH_DISPLAY_TOC
constexpr UINT kHelpContext = 0x000F;      // HH_HELP_CONTEXT

using HtmlHelpFunction = HWND(WINAPI*)(HWND, const wchar_t*, UINT, DWORD_PTR);

// Loads hhctrl.ocx once and keeps it loaded; if the library or its export is missing, the pointer
// stays null for every later call as well.
HtmlHelpFunction HtmlHelpW() {
  static const HtmlHelpFunction function = []() -> HtmlHelpFunction {
    const HMODULE library = ::LoadLibraryW(L"hhctrl.ocx");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<HtmlHelpFunction>(
        reinterpret_cast<void*>(::GetProcAddress(library, "HtmlHelpW")));
  }();
  return function;
}

}  // namespace

std::optional<std::string> OpenHtmlHelp(HWND owner, const std::filesystem::path& helpFile,
                                        std::optional<int> context) {
  const std::string named = PathToAnsi(helpFile);
  if (!files::IsRegularFile(helpFile)) return app::texts::NoHelpFile(named);
  const HtmlHelpFunction help = HtmlHelpW();
  if (help == nullptr) return app::texts::NoHtmlHelp(named);
  // With a context the help opens at that topic number; without one it opens at the table of
  // contents.
  if (context) {
    help(owner, helpFile.c_str(), kHelpContext, static_cast<DWORD_PTR>(*context));
  } else {
    help(owner, helpFile.c_str(), kDisplayContents, 0);
  }
  return std::nullopt;
}

std::optional<std::string> OpenGuide(HWND owner, const std::filesystem::path& guide) {
  const std::string named = PathToAnsi(guide);
  if (!files::IsRegularFile(guide)) return app::texts::NoGuide(named);
  // ShellExecuteW answers a value above 32 when it started the page's program.
  const auto started = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(owner, L"open", guide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started <= 32) return app::texts::CannotOpenGuide(named);
  return std::nullopt;
}

}  // namespace tto::winapp
