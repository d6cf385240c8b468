#include "app/MessageBoxLook.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include "app/ProgramText.h"
#include "app/WindowTexts.h"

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

void PutTextBelow(QMessageBox& box, const QString& text, const QFont& font) {
  box.setInformativeText(text);
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  if (label == nullptr) return;
  label->setTextFormat(Qt::PlainText);
  // The box sizes itself by its message, so a short message would fold every line below it.
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
  const int room = screen != nullptr ? screen->availableGeometry().width() * 2 / 3 : widest;
  label->setMinimumWidth(std::min(widest, room));
}

int CaptionWidth(const QString& caption) {
  const int button = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return QFontMetrics(TitleFont()).horizontalAdvance(caption) + 2 * 3 * button;
}

void DressMessageBox(QMessageBox& box, const QFont& font, MessageKind kind) {
  const bool information = kind == MessageKind::Information;
  box.setFont(font);
  // Setting the icon lays the box out anew, so it comes before the width.
  box.setIcon(information ? QMessageBox::Information : QMessageBox::Warning);
  box.setAccessibleDescription(
      FromProgramText(information ? texts::kInformation : texts::kWarning));
  // The box sizes itself to what its layout needs at least; a row of that width across
  // the whole box makes it wide enough for its caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

}  // namespace tto::app
