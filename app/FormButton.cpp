#include "app/FormButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace tto::app {

FormButton::FormButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setAutoDefault(false);
  setDefault(false);
}

void FormButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad's Enter carries the keypad modifier; Alt+Enter and the like stay unused.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // One press, one click: holding the key down does not start a run after another.
    if (!event->isAutoRepeat()) animateClick();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void FormButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  // Every other pixel, as Windows draws its focus rectangle.
  QPen pen(palette().color(QPalette::ButtonText), 1);
  pen.setDashPattern({1.0, 1.0});
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
}

}  // namespace tto::app
