/*
 * Replaces Qt's accessible application object with one that adds the embedded main window after
 * the real top-level windows. The factory answers only for the application object; embeddedWindow,
 * set by ShowEmbeddedToScreenReaders, decides whether that extra child exists.
 */
#include "app/HostAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tto::app {

namespace {

// A QPointer, so a destroyed main window reads as null and drops out of the tree by itself.
QPointer<QWidget> embeddedWindow;
bool factoryInstalled = false;

// The application as screen readers see it: its top-level windows, then the embedded
// main window.
class ApplicationWithEmbedded : public QAccessibleApplication {
 public:
  int childCount() const override {
    return QAccessibleApplication::childCount() + (embeddedWindow ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    const int topLevels = QAccessibleApplication::childCount();
    // The embedded window takes the index just past the top-level windows, 2 when there are two,
    // the same index indexOfChild gives back.
    if (index < topLevels) return QAccessibleApplication::child(index);
    if (index == topLevels && embeddedWindow) {
      return QAccessible::queryAccessibleInterface(embeddedWindow.data());
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child != nullptr && embeddedWindow && child->object() == embeddedWindow) {
      return QAccessibleApplication::childCount();
    }
    return QAccessibleApplication::indexOfChild(child);
  }
};

QAccessibleInterface* ApplicationFactory(const QString&, QObject* object) {
  if (object == nullptr || object != qApp) return nullptr;
  return new ApplicationWithEmbedded;
}

}  // namespace

void ShowEmbeddedToScreenReaders(QWidget* mainWindow) {
  if (!factoryInstalled) {
    QAccessible::installFactory(ApplicationFactory);
    factoryInstalled = true;
  }
  embeddedWindow = mainWindow;
}

}  // namespace tto::app
