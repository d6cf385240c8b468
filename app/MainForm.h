#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "app/BridgeCall.h"
#include "app/FormLayout.h"
#include "core/RunState.h"
#include "core/Shell.h"
#include "wine/ExchangeLookup.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

namespace tto::app {

class GradientPanel;
class HostEmbedding;
class QtShell;

// The main window MForm: the two direction panels with the buttons that start the runs,
// the bottom strip with help and close, and the state the runs share. Stand-alone it is
// an ordinary fixed-size dialog window; started by Velmora with a mode word and a window
// handle it lives inside that window, shows the requested panel, and leaves the result
// flag in Velmora.ini when it closes.
class TMForm : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    // The command-line parameters, without the program's name.
    QStringList parameters;
    // The folder of the executable, where Velmora.ini and SUNEL.chm are.
    std::filesystem::path programFolder;
    // Replaces the window's own dialogs and message boxes (tests); the window's own when null.
    Shell* shell = nullptr;
    // Started by Velmora under Wine through the bridge: its folder replaces programFolder,
    // its C:\ZTEMP is the exchange folder, and its host window replaces the handle's.
    BridgeCall bridge = {};
    // This program's own guide, offered when Velmora's help file is missing; the one
    // installed with the executable when not given.
    std::optional<std::filesystem::path> guide = {};
  };

  static constexpr int kClientWidth = form_layout::kClientWidth;
  static constexpr int kClientHeight = form_layout::kClientHeight;
  static constexpr const char* kSettingsFileName = "Velmora.ini";
  static constexpr const char* kSettingsSection = "Transformadores";
  static constexpr const char* kSettingsKey = "Transformado";

  explicit TMForm(Options options);
  ~TMForm() override;
  TMForm(const TMForm&) = delete;
  TMForm& operator=(const TMForm&) = delete;

  RunState& State() { return state_; }
  // The handle read from the command line in hosted mode.
  std::optional<std::uint32_t> HostHandle() const { return hostHandle_; }
  // Whether the window lives inside the host's window.
  bool Embedded() const { return embedding_ != nullptr; }

  // The folder of the running executable.
  static std::filesystem::path ExecutableFolder();

  // Hosted: writes the result flag as FormClose does, for a program that ends without the
  // window closing (the X server gone); a failure is said on standard error. Registered
  // with atexit while the hosted window lives and has not closed.
  void WriteResultFlagAtExit();

 signals:
  // The window has closed and FormClose has run: the program ends. Inside a foreign host
  // the window is no top-level window for Qt, so closing it alone would not end the program.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateComponents();
  void DescribeComponents();
  void FormCreate(const QStringList& parameters);
  void EnterHostedMode(const QString& modeWord, std::uint32_t handle);
  void FormClose();
  void Button1Click();
  void BExportarClick();
  void BImportarClick();
  void ShowHelp(std::optional<int> context);
  void OpenGuide();
  void HostGone();

  // The exchange folder: decided at start (hosted: Velmora's; stand-alone: the order of
  // looking, without asking), looked up again before each run unless the person or the
  // caller named it, asked for when several prefixes hold one, offered again with F2.
  void SetUpExchange();
  bool ExchangeHeld() const;
  bool ExchangeReadyForRun();
  void ChangeExchange();
  // Stand-alone, the panels' context menu also opens the exchange folder in the desktop's
  // file manager.
  void AddOpenExchangeAction();
  void OpenExchangeFolder();
  // Asks which of the folders to use; answers whether one was chosen (then in use and
  // remembered).
  bool AskForExchange(const ExchangeSearch& search);
  void ShowExchangeTips();
  // Where the decided exchange folder comes from, for people (program text).
  std::string ExchangeOriginText() const;

  // Stand-alone, the panels' context menu also puts back the tables the last intake
  // replaced, after asking, and shows the history of runs.
  void AddKeptTablesActions();
  void UndoLastIntake();
  void ShowHistory();

  // The file name in the program folder, found whatever its case, as Windows finds it.
  std::filesystem::path ProgramFile(const char* name) const;

  std::filesystem::path programFolder_;
  BridgeCall bridge_;
  std::filesystem::path guide_;
  RunState state_;
  std::unique_ptr<QtShell> ownShell_;
  Shell* shell_ = nullptr;
  std::unique_ptr<HostEmbedding> embedding_;
  std::optional<std::uint32_t> hostHandle_;

  // The components, named as on the form (their object names are the same).
  GradientPanel* Draw3D1 = nullptr;
  GradientPanel* Draw3D2 = nullptr;
  GradientPanel* Draw3D3 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* BExportar = nullptr;
  QPushButton* BImportar = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* BClose = nullptr;
  QListWidget* ListBoxPlanti = nullptr;
  // F2, and the panels' context menu: choose the exchange folder.
  QAction* exchangeAction_ = nullptr;
};

}  // namespace tto::app
