#pragma once

#include <QPushButton>

namespace tto::app {

// A button of the main window as Windows users know it: Enter and Space press the button
// that has the focus, and the focus shows as a dotted rectangle inside the button in its
// text colour, whatever the style draws (some styles draw no focus at all until the first
// Tab, others a faint one that vanishes on the blue strip). No button is a default button:
// Enter presses only the focused one, never another by surprise.
class FormButton : public QPushButton {
  Q_OBJECT

 public:
  FormButton(const QString& text, QWidget* parent);

  // The focus rectangle's distance from the button's edge.
  static constexpr int kFocusInset = 3;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tto::app
