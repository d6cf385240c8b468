#include "app/MessageBoxLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace tto::app {

namespace {

// A title font a quarter larger than the application's, and bold.
QFont TitleFont() {
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 1.25);
  } else {
    font.setPixelSize(font.pixelSize() * 5 / 4);
  }
  return font;
}

}  // namespace

int CaptionWidth(const QString& caption) {
  const int button = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return QFontMetrics(TitleFont()).horizontalAdvance(caption) + 2 * 3 * button;
}

void DressMessageBox(QMessageBox& box, const QFont& font, MessageKind kind) {
  const bool information = kind == MessageKind::Information;
  box.setFont(font);
  // Setting the icon lays the box out anew, so it comes before the width.
  box.setIcon(information ? QMessageBox::Information : QMessageBox::Warning);
  box.setAccessibleDescription(information ? QStringLiteral("Información")
                                           : QStringLiteral("Aviso"));
  // The box sizes itself to what its layout needs at least; a row of that width across
  // the whole box makes it wide enough for its caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

}  // namespace tto::app
