#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "os/windows/Win32.h"
#include "winapp/Glyphs.h"
#include "winapp/Panel.h"
#include "winapp/Win32Shell.h"

namespace tto::winapp {

// The main window MForm as a Win32 window: the two direction panels with the buttons that
// start the runs, the bottom strip with help and close, and the state the runs share.
// Stand-alone it is a fixed-size dialog window; started by Velmora with a mode word and a
// window handle it becomes a borderless child of that window, shows the requested panel,
// and leaves the result flag in Velmora.ini when it closes.
class MainWindow {
 public:
  // The command-line parameters without the program's name (UTF-8), and the folder of the
  // executable, where Velmora.ini and SUNEL.chm are.
  MainWindow(const std::vector<std::string>& parameters, std::filesystem::path programFolder);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return window_; }
  // Runs the message loop until the window has closed; answers the program's exit status.
  int Run();

  // The controls' identifiers, which outside tools find them by too.
  static constexpr int kExportButton = 101;
  static constexpr int kImportButton = 102;
  static constexpr int kHelpButton = 103;
  static constexpr int kCloseButton = 104;
  // The panels' context menu, stand-alone only: its entries' commands (WM_COMMAND).
  static constexpr int kUndoCommand = 201;
  static constexpr int kHistoryCommand = 202;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);

  void CreateComponents();
  void DescribeComponents();
  void Layout();
  void FormCreate(const std::vector<std::string>& parameters);
  void EnterHostedMode(const std::string& modeWord, std::uint32_t handle);
  void FormClose();
  void OnCommand(int control);
  void ShowHelp(std::optional<int> context);
  // Stand-alone, the panels' context menu puts back the tables the last intake replaced,
  // after asking, and shows the history of runs.
  void ShowContextMenu(POINT at);
  void UndoLastIntake();
  void ShowHistory();
  std::filesystem::path ProgramFile(const char* name) const;
  // Keeps a button's glyph for the window's lifetime (the button does not own it).
  HIMAGELIST Keep(HIMAGELIST glyph);

  std::filesystem::path programFolder_;
  HWND window_ = nullptr;
  std::unique_ptr<Win32Shell> shell_;
  RunState state_;
  int dpi_ = 96;
  Fonts fonts_;
  Panel draw3D2_;  // intake panel
  Panel draw3D3_;  // return panel
  Panel draw3D1_;  // bottom strip
  HWND bExportar_ = nullptr;
  HWND bImportar_ = nullptr;
  HWND button1_ = nullptr;
  HWND bClose_ = nullptr;
  std::vector<HIMAGELIST> glyphs_;
  // Hosted: the panel that fills the window, if the mode word asked for one.
  Panel* filling_ = nullptr;
};

}  // namespace tto::winapp
