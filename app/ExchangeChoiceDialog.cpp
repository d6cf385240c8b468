#include "app/ExchangeChoiceDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MessageBoxLook.h"
#include "app/PathText.h"
#include "app/ProgramText.h"
#include "app/WindowTexts.h"
#include "base/AnsiText.h"
#include "core/Messages.h"
#include "wine/UserFolders.h"
#include "wine/WinePrefix.h"
#include "wine/WinePrefixes.h"

namespace tto::app {

namespace {

constexpr int kFolderRole = Qt::UserRole;

}  // namespace

ExchangeChoiceDialog::ExchangeChoiceDialog(const ExchangeSearch& search,
                                           const std::optional<std::filesystem::path>& current,
                                           const QString& remark, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ExchangeChoice"));
  setWindowTitle(FromProgramText(texts::kExchangeTitle));
  auto* layout = new QVBoxLayout(this);
  const std::vector<ExchangeCandidate>& candidates = search.found;

  // None found: where the search looked, in the words of the runs' own error, instead of an
  // empty list.
  ExchangeLookup none;
  none.search = search;
  auto* question = new QLabel(
      FromProgramText(candidates.empty() ? UndecidedText(none, texts::kExchangeChooseOther)
                                         : std::string(texts::kExchangeQuestion)),
      this);
  question->setObjectName(QStringLiteral("ExchangeQuestion"));
  question->setWordWrap(true);
  question->setTextFormat(Qt::PlainText);
  question->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(question);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ExchangeList"));
  list_->setAccessibleName(FromProgramText(texts::kExchangeListName));
  for (const ExchangeCandidate& candidate : candidates) {
    // The prefix and its date on a line, the folder below: long folders stay readable.
    const QString folder = FromProgramText(PathToAnsi(candidate.folder));
    AddRow(FromProgramText(CandidateTitle(candidate)) + QLatin1Char('\n') + folder,
           candidate.folder)
        ->setToolTip(folder);
  }
  layout->addWidget(list_);
  question->setBuddy(list_);
  // An empty list says nothing; it shows once "Otra carpeta…" has put a folder in it.
  list_->setVisible(!candidates.empty());

  if (!remark.isEmpty()) {
    auto* note = new QLabel(remark, this);
    note->setWordWrap(true);
    layout->addWidget(note);
  }

  auto* buttons = new QDialogButtonBox(this);
  accept_ = buttons->addButton(FromProgramText(texts::kAccept), QDialogButtonBox::AcceptRole);
  accept_->setObjectName(QStringLiteral("ExchangeAccept"));
  // Enter in the list accepts the folder marked.
  accept_->setDefault(true);
  QPushButton* other =
      buttons->addButton(FromProgramText(texts::kOtherFolder), QDialogButtonBox::ActionRole);
  other->setObjectName(QStringLiteral("ExchangeOther"));
  // With nothing to choose from, Enter looks for another folder.
  if (candidates.empty()) {
    accept_->setDefault(false);
    other->setDefault(true);
  }
  buttons->addButton(FromProgramText(texts::kCancel), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(other, &QPushButton::clicked, this, &ExchangeChoiceDialog::AddOtherFolder);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int row) { accept_->setEnabled(row >= 0); });

  // The current folder when it is among them; else the one whose tables are the newest,
  // where Velmora worked last.
  int selected = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (current && candidates[i].folder == *current) selected = static_cast<int>(i);
  }
  if (selected < 0 && !candidates.empty()) {
    const auto newest =
        std::max_element(candidates.begin(), candidates.end(),
                         [](const ExchangeCandidate& a, const ExchangeCandidate& b) {
                           return a.newestTable.value_or(0) < b.newestTable.value_or(0);
                         });
    selected = static_cast<int>(newest - candidates.begin());
  }
  list_->setCurrentRow(selected);
  accept_->setEnabled(selected >= 0);
  if (candidates.empty()) {
    other->setFocus();
  } else {
    list_->setFocus();
  }
  resize(std::max(sizeHint().width(), 640), sizeHint().height());
}

QListWidgetItem* ExchangeChoiceDialog::AddRow(const QString& text,
                                              const std::filesystem::path& folder) {
  auto* item = new QListWidgetItem(text, list_);
  item->setData(kFolderRole, static_cast<qulonglong>(folders_.size()));
  folders_.push_back(folder);
  return item;
}

void ExchangeChoiceDialog::AddOtherFolder() {
  const std::optional<std::filesystem::path> folder = PickOtherFolder();
  if (!folder) return;
  std::filesystem::path exchange;
  if (IsWinePrefix(*folder)) {
    // A prefix stands for its C:\ZTEMP, also one it does not hold yet (the run then says
    // that it is missing, and where).
    exchange = ExchangeInPrefix(*folder);
  } else if (LooksLikeExchangeFolder(*folder) || ConfirmUnusualFolder(*folder)) {
    exchange = *folder;
  } else {
    return;
  }
  list_->show();
  list_->setCurrentItem(AddRow(FromProgramText(PathToAnsi(exchange)), exchange));
  accept_->setDefault(true);
  accept_->setFocus();
}

std::optional<std::filesystem::path> ExchangeChoiceDialog::PickOtherFolder() {
  QFileDialog dialog(this, FromProgramText(texts::kOtherFolderTitle));
  dialog.setObjectName(QStringLiteral("OtherFolderDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Every Wine prefix lives in a hidden folder (~/.wine, ~/.local/share/bottles,
  // ~/.PlayOnLinux, ~/.cxoffice): they must be seen to be picked, from the home folder on.
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  const std::filesystem::path home = UserFolders::Current().home;
  dialog.setDirectory(home.empty() ? QDir::homePath() : QStringFromPath(home));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList picked = dialog.selectedFiles();
  if (picked.isEmpty() || picked.front().isEmpty()) return std::nullopt;
  return PathFromQString(picked.front());
}

bool ExchangeChoiceDialog::ConfirmUnusualFolder(const std::filesystem::path& folder) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(messages::kApplicationTitle),
                  FromProgramText(texts::UnusualExchangeFolder(PathToAnsi(folder))),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("UnusualExchangeQuestion"));
  box.setTextFormat(Qt::PlainText);
  DressMessageBox(box, font(), MessageKind::Warning);
  QPushButton* use = box.addButton(FromProgramText(texts::kUseThisFolder), QMessageBox::AcceptRole);
  use->setObjectName(QStringLiteral("UseThisFolder"));
  QPushButton* cancel = box.addButton(FromProgramText(texts::kCancel), QMessageBox::RejectRole);
  // Only a deliberate choice puts Velmora's tables among other files.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == use;
}

std::optional<std::filesystem::path> ExchangeChoiceDialog::Chosen() const {
  if (result() != QDialog::Accepted || list_->currentItem() == nullptr) return std::nullopt;
  return folders_.at(list_->currentItem()->data(kFolderRole).toULongLong());
}

}  // namespace tto::app
