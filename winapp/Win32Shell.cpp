#include "winapp/Win32Shell.h"

#include <commdlg.h>

#include <string>

#include "app/WindowTexts.h"
#include "core/Messages.h"
#include "winapp/WideText.h"

namespace tto::winapp {

std::optional<std::filesystem::path> Win32Shell::PickSchoolFile() {
  std::wstring file(32 * 1024, L'\0');
  const std::wstring title = WideOfAnsi(app::texts::kFileDialogTitle);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  // One entry, its description and its pattern both *.xml.
  dialog.lpstrFilter = L"*.xml\0*.xml\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = L"xml";
  // A name that does not exist is accepted: the run itself says "No existe archivo".
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  file.resize(file.find(L'\0'));
  return std::filesystem::path(file);
}

void Win32Shell::ShowMessage(std::string_view ansiText, MessageKind kind) {
  const UINT icon = kind == MessageKind::Warning ? MB_ICONWARNING : MB_ICONINFORMATION;
  ::MessageBoxW(window_, WideOfAnsi(ansiText).c_str(),
                WideOfAnsi(messages::kApplicationTitle).c_str(), MB_OK | icon);
}

void Win32Shell::ShowCompleted(std::string_view ansiText, std::string_view summary) {
  std::string text(ansiText);
  if (!summary.empty()) text += "\r\n\r\n" + std::string(summary);
  ShowMessage(text, MessageKind::Information);
}

bool Win32Shell::Ask(std::string_view ansiText, std::string_view /*answer*/) {
  return ::MessageBoxW(window_, WideOfAnsi(ansiText).c_str(),
                       WideOfAnsi(messages::kApplicationTitle).c_str(),
                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON1) == IDOK;
}

void Win32Shell::SetWaitCursor(bool waiting) {
  waiting_ = waiting;
  ::SetCursor(::LoadCursorW(nullptr, waiting ? IDC_WAIT : IDC_ARROW));
}

void Win32Shell::CloseMainWindow() {
  // After the run's handler returns: the window must outlive the code that asks.
  ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

}  // namespace tto::winapp
