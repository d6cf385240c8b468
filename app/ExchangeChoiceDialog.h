#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QDialog>

#include "wine/ExchangeLookup.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tto::app {

// The window's question "which Velmora?": every known Wine prefix that holds C:\ZTEMP,
// with its name and the date of its newest table, and "Otra carpeta…" for a folder
// elsewhere (a prefix, or the exchange folder itself). The current folder is selected
// when it is among them, else the prefix Velmora worked in last. When no known prefix
// holds one, it says every place it looked in, as the runs' error does, and offers
// "Otra carpeta…" alone.
class ExchangeChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  ExchangeChoiceDialog(const ExchangeSearch& search,
                       const std::optional<std::filesystem::path>& current, const QString& remark,
                       QWidget* parent);

  // The exchange folder chosen, once the dialog is accepted.
  std::optional<std::filesystem::path> Chosen() const;

 private:
  // A row for the folder, which the row's data finds by its place in folders_.
  QListWidgetItem* AddRow(const QString& text, const std::filesystem::path& folder);
  void AddOtherFolder();
  // The folder picked with "Otra carpeta…", or nothing when the person gave it up.
  std::optional<std::filesystem::path> PickOtherFolder();
  // Whether to use a folder that looks like no exchange folder of Velmora's.
  bool ConfirmUnusualFolder(const std::filesystem::path& folder);

  // The folders the rows stand for, as the system names them: Qt's text could not hold every
  // name a Linux folder can have.
  std::vector<std::filesystem::path> folders_;
  QListWidget* list_ = nullptr;
  QPushButton* accept_ = nullptr;
};

}  // namespace tto::app
