#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "os/windows/Win32.h"

namespace tto::winapp {

// Opens Velmora's help file with Windows HTML Help (hhctrl.ocx, loaded when first asked
// for, as programs without the HTML Help headers do): at the topic of the context id when
// one is given, else at its contents. Answers nothing when the viewer took the request,
// else the message to show (program text): the file or the viewer missing.
std::optional<std::string> OpenHtmlHelp(HWND owner, const std::filesystem::path& helpFile,
                                        std::optional<int> context);

// Opens this program's own guide (app/HelpLauncher.h) with the program Windows associates
// with HTML pages. Answers nothing when it was opened, else the message to show (program
// text): the guide missing, or nothing to open it with.
std::optional<std::string> OpenGuide(HWND owner, const std::filesystem::path& guide);

}  // namespace tto::winapp
