#include "app/MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AccessibleRoles.h"
#include "app/ExchangeChoiceDialog.h"
#include "app/Fonts.h"
#include "app/FormButton.h"
#include "app/FormLayout.h"
#include "app/Glyphs.h"
#include "app/GradientPanel.h"
#include "app/HelpLauncher.h"
#include "app/HostEmbedding.h"
#include "app/KeptTablesDialogs.h"
#include "app/PathText.h"
#include "app/ProgramText.h"
#include "app/QtShell.h"
#include "app/WindowTexts.h"
#include "base/AnsiText.h"
#include "core/Generations.h"
#include "core/HistoryText.h"
#include "core/RunGuard.h"
#include "core/StateFolder.h"
#include "intake/IntakeRun.h"
#include "intake/UndoRun.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/FileNames.h"
#include "os/Files.h"
#include "return/ReturnRun.h"
#include "wine/ExchangeMemory.h"
#include "winrules/Conversions.h"
#include "winrules/IniFile.h"

namespace tto::app {

namespace {

// The hosted window whose result flag is still to be written when the program ends without
// closing it: Qt ends the program with exit() when the X server goes away (the display
// closed, the session ended), and Velmora must not find a stale flag of an earlier call.
TMForm* flagPending = nullptr;

void WritePendingFlag() {
  if (flagPending != nullptr) flagPending->WriteResultFlagAtExit();
}

}  // namespace

namespace {

namespace layout = form_layout;

QRect RectOf(const layout::Place& place) {
  return {place.left, place.top, place.width, place.height};
}

QColor ColourOf(const layout::Colour& colour) {
  return {colour.red, colour.green, colour.blue};
}

GradientPanel* MakePanel(QWidget* parent, const char* name, const layout::Place& place,
                         const layout::Gradient& gradient) {
  auto* panel = new GradientPanel(ColourOf(gradient.start), ColourOf(gradient.mid),
                                  ColourOf(gradient.end), parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setGeometry(RectOf(place));
  // Each panel is a window of its own, as on the platform the layout comes from; outside
  // tools (and our display tests) see the panels and their places.
  panel->setAttribute(Qt::WA_NativeWindow);
  return panel;
}

// Labels lie on the panels' fixed gradients, so they are drawn in colours of their own
// (black unless said otherwise), never in the theme's text colour: a dark theme's light
// text would all but vanish on them.
QLabel* MakeLabel(QWidget* parent, const char* name, const layout::Place& place,
                  const char* ansiText, const QColor& colour = Qt::black) {
  auto* label = new QLabel(FromProgramText(ansiText), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(RectOf(place));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const layout::Place& place,
                        const char* ansiText) {
  auto* button = new FormButton(FromProgramText(ansiText), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(RectOf(place));
  return button;
}

// What a screen reader says of a component: its name, and a description.
void Describe(QWidget* widget, const QString& name, const QString& description) {
  if (!name.isEmpty()) widget->setAccessibleName(name);
  widget->setAccessibleDescription(description);
}

}  // namespace

TMForm::TMForm(Options options)
    : programFolder_(options.bridge.programFolder.value_or(std::move(options.programFolder))),
      bridge_(std::move(options.bridge)),
      guide_(options.guide.value_or(InstalledGuide(ExecutableFolder()))) {
  if (options.shell != nullptr) {
    shell_ = options.shell;
  } else {
    ownShell_ = std::make_unique<QtShell>(*this);
    shell_ = ownShell_.get();
  }
  CreateComponents();
  FormCreate(options.parameters);
  SetUpExchange();
  if (!state_.Hosted()) {
    AddOpenExchangeAction();
    AddKeptTablesActions();
  }
}

TMForm::~TMForm() {
  if (flagPending == this) flagPending = nullptr;
  if (embedding_) {
    // Our native window is a child of the host's Qt window; it goes first, so that
    // releasing the host never takes a window of ours with it.
    destroy();
    embedding_.reset();
  }
}

std::filesystem::path TMForm::ExecutableFolder() {
  return PathFromQString(QCoreApplication::applicationDirPath());
}

void TMForm::CreateComponents() {
  InstallFontSubstitutes();
  setObjectName(QStringLiteral("MForm"));
  setWindowTitle(FromProgramText(texts::kCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(DialogFont());

  // Creation order is stacking order: the bottom strip lies above a panel that has grown
  // to fill the window in hosted mode, and stays usable there.
  Draw3D2 = MakePanel(this, "Draw3D2", layout::kDraw3D2, layout::kPanelGradient);
  Label3 = MakeLabel(Draw3D2, "Label3", layout::kLabel3, texts::kExportTitle);
  Label3->setFont(PanelTitleFont());
  Label3->setWordWrap(true);
  BExportar = MakeButton(Draw3D2, "BExportar", layout::kBExportar, texts::kAccept);
  BExportar->setIcon(CheckMarkGlyph());
  BExportar->setIconSize({kGlyphSize, kGlyphSize});

  Draw3D3 = MakePanel(this, "Draw3D3", layout::kDraw3D3, layout::kPanelGradient);
  Label4 = MakeLabel(Draw3D3, "Label4", layout::kLabel4, texts::kImportTitle);
  Label4->setFont(PanelTitleFont());
  Label4->setWordWrap(true);
  BImportar = MakeButton(Draw3D3, "BImportar", layout::kBImportar, texts::kAccept);
  BImportar->setIcon(CheckMarkGlyph());
  BImportar->setIconSize({kGlyphSize, kGlyphSize});

  Draw3D1 = MakePanel(this, "Draw3D1", layout::kDraw3D1, layout::kStripGradient);
  Label1 = MakeLabel(Draw3D1, "Label1", layout::kLabel1, texts::kVersion,
                     ColourOf(layout::kVersionColour));
  QFont versionFont = DialogFont();
  versionFont.setBold(true);
  Label1->setFont(versionFont);
  Button1 = MakeButton(Draw3D1, "Button1", layout::kButton1, texts::kHelpButton);
  BClose = MakeButton(Draw3D1, "BClose", layout::kBClose, texts::kExitButton);
  BClose->setIcon(DoorGlyph());
  BClose->setIconSize({kGlyphSize, kGlyphSize});

  ListBoxPlanti = new QListWidget(Draw3D1);
  ListBoxPlanti->setObjectName(QStringLiteral("ListBoxPlanti"));
  ListBoxPlanti->setGeometry(576, 4, 49, 29);
  ListBoxPlanti->setSortingEnabled(true);
  ListBoxPlanti->hide();

  DescribeComponents();

  connect(BExportar, &QPushButton::clicked, this, &TMForm::BExportarClick);
  connect(BImportar, &QPushButton::clicked, this, &TMForm::BImportarClick);
  connect(Button1, &QPushButton::clicked, this, &TMForm::Button1Click);
  connect(BClose, &QPushButton::clicked, this, &TMForm::close);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setObjectName(QStringLiteral("HelpShortcut"));
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(kHelpContext); });

  // Choosing the exchange folder adds nothing to the form: F2, or the direction panels'
  // context menu.
  exchangeAction_ = new QAction(FromProgramText(texts::kExchangeAction), this);
  exchangeAction_->setObjectName(QStringLiteral("ExchangeAction"));
  exchangeAction_->setShortcut(QKeySequence(Qt::Key_F2));
  exchangeAction_->setShortcutContext(Qt::WindowShortcut);
  addAction(exchangeAction_);
  for (GradientPanel* panel : {Draw3D2, Draw3D3}) {
    panel->addAction(exchangeAction_);
    panel->setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  connect(exchangeAction_, &QAction::triggered, this, &TMForm::ChangeExchange);
}

void TMForm::DescribeComponents() {
  InstallAccessibleRoles();
  const QString exportar = FromProgramText(texts::kExportName);
  const QString importar = FromProgramText(texts::kImportName);
  Describe(this, {}, FromProgramText(texts::kWindowDescription));
  Describe(Draw3D2, exportar, Label3->text().trimmed());
  Describe(BExportar, exportar, FromProgramText(texts::kExportDescription));
  Describe(Draw3D3, importar, Label4->text().trimmed());
  Describe(BImportar, importar, FromProgramText(texts::kImportDescription));
  Describe(Draw3D1, FromProgramText(texts::kStripName), Label1->text());
  Describe(Button1, {}, FromProgramText(texts::kHelpDescription));
  Describe(BClose, {}, FromProgramText(texts::kCloseDescription));
}

void TMForm::FormCreate(const QStringList& parameters) {
  state_.ResultadoTransformacion = 0;
  if (parameters.size() == 2) {
    // The handle is hexadecimal digits without a prefix; "$" makes the conversion read
    // them so, and any other text (a prefix of its own included) fails with the
    // conversion's message and leaves the window stand-alone.
    std::optional<std::uint32_t> handle;
    RunReportingErrors(*shell_, [&] {
      const std::string text = "$" + Utf8ToAnsi(parameters[1].toStdString());
      handle = static_cast<std::uint32_t>(StrToInt(text));
    });
    if (handle) EnterHostedMode(parameters[0], *handle);
  }
  state_.CodigosUsados.clear();
  state_.NombresUsados.clear();
}

void TMForm::EnterHostedMode(const QString& modeWord, std::uint32_t handle) {
  hostHandle_ = handle;
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  if (!bridge_.handleSeen) {
    embedding_ = HostEmbedding::Embed(*this, handle, {}, [this] { HostGone(); });
  } else if (bridge_.xWindow != 0) {
    // The handle is Velmora's Windows handle; the bridge has found its X window.
    embedding_ = HostEmbedding::Embed(*this, bridge_.xWindow, {bridge_.offset, bridge_.frame},
                                      [this] { HostGone(); });
  }
  if (embedding_) {
    if (ownShell_) ownShell_->SetHostWindow(embedding_->Host());
  } else {
    // Handle 0 names no parent, and a handle that names no window is treated alike: the
    // window stays top-level, without border, at the top left of the screen; hosted mode
    // holds, so Velmora still finds its result flag.
    if (handle != 0) {
      qWarning(
          "TransTarvosOrdalis: no window 0x%x on this display to live in; the window "
          "stays on its own",
          handle);
    }
    move(0, 0);
  }
  state_.NumParametros = 2;
  static const bool registered = std::atexit(WritePendingFlag) == 0;
  if (registered) flagPending = this;

  const std::string mode = AnsiLowerCase(Utf8ToAnsi(modeWord.toStdString()));
  if (mode == "importar") {
    Draw3D2->hide();
    Draw3D3->SetAlignment(GradientPanel::Align::Client);
  }
  if (mode == "exportar") {
    Draw3D3->hide();
    Draw3D2->SetAlignment(GradientPanel::Align::Client);
  }
}

void TMForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
  emit Closed();
}

void TMForm::FormClose() {
  if (!state_.Hosted()) return;
  if (flagPending == this) flagPending = nullptr;
  // A settings file that cannot be written is reported; the window still closes, since
  // nothing the person could do here would mend it.
  RunReportingErrors(*shell_, [&] {
    WriteIniInteger(ProgramFile(kSettingsFileName), kSettingsSection, kSettingsKey,
                    state_.ResultadoTransformacion);
  });
}

void TMForm::WriteResultFlagAtExit() {
  flagPending = nullptr;
  // No window can show a message any more: the reason goes to standard error.
  try {
    WriteIniInteger(ProgramFile(kSettingsFileName), kSettingsSection, kSettingsKey,
                    state_.ResultadoTransformacion);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "TransTarvosOrdalis: %s\n", AnsiToUtf8(error.what()).c_str());
  }
}

std::filesystem::path TMForm::ProgramFile(const char* name) const {
  return FileInFolder(programFolder_, name);
}

void TMForm::HostGone() {
  // Velmora's window is gone and ours with it: nobody can see or close us any more.
  close();
}

void TMForm::Button1Click() {
  ShowHelp(std::nullopt);
}

void TMForm::ShowHelp(std::optional<int> context) {
  const std::filesystem::path helpFile = ProgramFile(kHelpFileName);
  // Velmora's help lies in Velmora's folder; away from it, this program's own guide is the
  // help there is.
  if (!files::IsRegularFile(helpFile)) {
    if (shell_->Ask(texts::NoHelpFileOfferGuide(PathToAnsi(helpFile)), texts::kOpenGuide)) {
      OpenGuide();
    }
    return;
  }
  if (auto problem = OpenHelp(helpFile, context)) {
    shell_->ShowMessage(*problem, MessageKind::Warning);
  }
}

void TMForm::OpenGuide() {
  if (!files::IsRegularFile(guide_)) {
    shell_->ShowMessage(texts::NoGuide(PathToAnsi(guide_)), MessageKind::Warning);
  } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(guide_)))) {
    shell_->ShowMessage(texts::CannotOpenGuide(PathToAnsi(guide_)), MessageKind::Warning);
  }
}

void TMForm::BExportarClick() {
  if (!ExchangeReadyForRun()) return;
  RunReportingErrors(*shell_, [&] { tto::RunIntake(state_, *shell_); });
  ShowExchangeTips();
}

void TMForm::BImportarClick() {
  if (!ExchangeReadyForRun()) return;
  RunReportingErrors(*shell_, [&] { tto::RunReturn(state_, *shell_); });
  ShowExchangeTips();
}

void TMForm::SetUpExchange() {
  const UserFolders folders = UserFolders::Current();
  if (bridge_.exchange || state_.Hosted()) {
    // Velmora's own prefix, never another: nothing is searched.
    state_.exchange = DecidedExchange(HostedExchange(bridge_.exchange, folders), {});
  } else {
    state_.exchange =
        DecidedExchange(LookUpExchange(std::nullopt, folders), texts::kHowToChooseExchange);
  }
  ShowExchangeTips();
}

bool TMForm::ExchangeHeld() const {
  // A folder Velmora's bridge, the person (in this session) or the caller named holds;
  // any other is looked up again, as prefixes come and go between runs.
  const std::optional<ExchangeRule>& rule = state_.exchange.Rule();
  return state_.Hosted() ||
         (rule && (*rule == ExchangeRule::Option || *rule == ExchangeRule::Chosen ||
                   *rule == ExchangeRule::Bridge));
}

bool TMForm::ExchangeReadyForRun() {
  if (ExchangeHeld()) return true;
  const ExchangeLookup lookup = LookUpExchange(std::nullopt, UserFolders::Current());
  if (!lookup.folder && lookup.search && lookup.search->found.size() > 1) {
    return AskForExchange(*lookup.search);
  }
  // None found is the run's own error, where the run meets it.
  state_.exchange = DecidedExchange(lookup, texts::kHowToChooseExchange);
  return true;
}

void TMForm::AddOpenExchangeAction() {
  auto* open = new QAction(FromProgramText(texts::kOpenExchangeAction), this);
  open->setObjectName(QStringLiteral("OpenExchangeAction"));
  for (GradientPanel* panel : {Draw3D2, Draw3D3}) panel->addAction(open);
  connect(open, &QAction::triggered, this, &TMForm::OpenExchangeFolder);
}

void TMForm::OpenExchangeFolder() {
  // The folder a run would use now, looked up without asking; an undecided or missing one
  // is told in the runs' own words (where it looked, what chose it).
  if (!ExchangeHeld()) {
    state_.exchange = DecidedExchange(LookUpExchange(std::nullopt, UserFolders::Current()),
                                      texts::kHowToChooseExchange);
    ShowExchangeTips();
  }
  std::filesystem::path folder;
  if (!RunReportingErrors(*shell_, [&] { folder = state_.exchange.Resolve(); })) return;
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(folder)))) {
    shell_->ShowMessage(texts::CannotOpenFolder(PathToAnsi(folder)), MessageKind::Warning);
  }
}

void TMForm::ChangeExchange() {
  if (state_.Hosted()) {
    // Hosted, the folder is Velmora's: there is nothing to choose, only to see.
    std::string text = texts::kExchangeInUse;
    if (const std::optional<std::filesystem::path>& folder = state_.exchange.Folder()) {
      text += PathToAnsi(*folder) + "\r\n" + ExchangeOriginText();
    }
    shell_->ShowMessage(text, MessageKind::Information);
    return;
  }
  AskForExchange(SearchExchangeFolders(UserFolders::Current()));
}

bool TMForm::AskForExchange(const ExchangeSearch& search) {
  QString remark;
  const std::optional<std::string> prefix = os::Env::Current().Variable("WINEPREFIX");
  if (prefix && !prefix->empty()) {
    remark = FromProgramText(texts::kWinePrefixRules).arg(FromProgramText(PathToAnsi(*prefix)));
  }
  ExchangeChoiceDialog dialog(search, state_.exchange.Folder(), remark, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  const std::optional<std::filesystem::path> chosen = dialog.Chosen();
  if (!chosen) return false;
  state_.exchange = ExchangeFolder(*chosen, ExchangeRule::Chosen);
  ShowExchangeTips();
  // Not being able to remember it (a read-only configuration folder) is said, and the
  // choice holds for this session all the same.
  RunReportingErrors(*shell_, [&] { RememberExchange(UserFolders::Current(), *chosen); });
  return true;
}

void TMForm::AddKeptTablesActions() {
  auto* undo = new QAction(FromProgramText(texts::kUndoAction), this);
  undo->setObjectName(QStringLiteral("UndoAction"));
  auto* history = new QAction(FromProgramText(texts::kHistoryAction), this);
  history->setObjectName(QStringLiteral("HistoryAction"));
  for (GradientPanel* panel : {Draw3D2, Draw3D3}) {
    panel->addAction(undo);
    panel->addAction(history);
  }
  connect(undo, &QAction::triggered, this, &TMForm::UndoLastIntake);
  connect(history, &QAction::triggered, this, &TMForm::ShowHistory);
}

void TMForm::UndoLastIntake() {
  if (!ExchangeReadyForRun()) return;
  std::optional<Generation> newest;
  RunReportingErrors(*shell_, [&] {
    newest = SoundGeneration(ResolvedExchange(state_.exchange.Resolve()), std::nullopt);
  });
  if (!newest || !ConfirmUndo(this, *newest)) return;
  // The generation asked about, even if another run has kept a newer one meanwhile.
  RunReportingErrors(*shell_, [&] { tto::RunUndo(state_, *shell_, newest->number); });
  ShowExchangeTips();
}

void TMForm::ShowHistory() {
  if (!ExchangeReadyForRun()) return;
  std::string text;
  RunReportingErrors(*shell_, [&] {
    const std::filesystem::path folder = state_.exchange.Resolve();
    const std::filesystem::path resolved = ResolvedExchange(folder);
    text = HistoryText(folder, ListGenerations(resolved), ReadRunHistory(resolved));
  });
  if (!text.empty()) ShowHistoryDialog(this, text);
}

std::string TMForm::ExchangeOriginText() const {
  const std::filesystem::path& folder = *state_.exchange.Folder();
  const ExchangeRule rule = *state_.exchange.Rule();
  // Hosted, the folder is Velmora's and nothing is searched, not even to name its prefix.
  if (state_.Hosted()) return ExchangeOrigin(folder, rule);
  return ExchangeOrigin(folder, rule, UserFolders::Current());
}

void TMForm::ShowExchangeTips() {
  std::string tip = std::string(texts::kExchangeTipTitle) + "\r\n";
  if (const std::optional<std::filesystem::path>& folder = state_.exchange.Folder()) {
    tip += PathToAnsi(*folder) + "\r\n" + ExchangeOriginText();
  } else {
    tip += std::string(texts::kExchangeUndecided) + "\r\n";
  }
  if (!state_.Hosted()) tip += texts::kExchangeTipChange;
  const QString text = FromProgramText(tip).trimmed();
  Draw3D2->setToolTip(text);
  Draw3D3->setToolTip(text);
}

}  // namespace tto::app
