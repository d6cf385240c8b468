#include "app/ExchangeChoiceDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/PathText.h"
#include "app/ProgramText.h"
#include "app/WindowTexts.h"
#include "base/AnsiText.h"

namespace tto::app {

namespace {

constexpr int kFolderRole = Qt::UserRole;

}  // namespace

ExchangeChoiceDialog::ExchangeChoiceDialog(const std::vector<ExchangeCandidate>& candidates,
                                           const std::optional<std::filesystem::path>& current,
                                           const QString& remark, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ExchangeChoice"));
  setWindowTitle(FromProgramText(texts::kExchangeTitle));
  auto* layout = new QVBoxLayout(this);

  auto* question = new QLabel(
      FromProgramText(candidates.empty() ? texts::kExchangeNoneFound : texts::kExchangeQuestion),
      this);
  question->setWordWrap(true);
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
  list_->setFocus();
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
  const QString picked = QFileDialog::getExistingDirectory(
      this, FromProgramText(texts::kExchangeTitle), QString(),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (picked.isEmpty()) return;
  const std::filesystem::path folder = PathFromQString(picked);
  // A prefix stands for its C:\ZTEMP; any other folder is the exchange folder itself.
  const std::filesystem::path inPrefix = ExchangeOfPrefix(folder);
  const std::filesystem::path exchange = inPrefix.empty() ? folder : inPrefix;
  list_->setCurrentItem(AddRow(FromProgramText(PathToAnsi(exchange)), exchange));
}

std::optional<std::filesystem::path> ExchangeChoiceDialog::Chosen() const {
  if (result() != QDialog::Accepted || list_->currentItem() == nullptr) return std::nullopt;
  return folders_.at(list_->currentItem()->data(kFolderRole).toULongLong());
}

}  // namespace tto::app
