/*
 * Registers a Qt accessibility factory that gives the main form the window role and each gradient
 * panel the grouping role; returning null for every other object leaves it to Qt's other
 * factories.
 */
#include "app/AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/GradientPanel.h"
#include "app/MainForm.h"

namespace tto::app {

namespace {

QAccessibleInterface* RoleOf(const QString& className, QObject* object) {
  // Asked once for each class of the object's ancestry, most derived first.
  if (className != QLatin1String(object->metaObject()->className())) return nullptr;
  if (auto* form = qobject_cast<TMForm*>(object)) {
    return new QAccessibleWidget(form, QAccessible::Window);
  }
  if (auto* panel = qobject_cast<GradientPanel*>(object)) {
    return new QAccessibleWidget(panel, QAccessible::Grouping);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  // The function-local static runs its lambda only on the first call, so later calls never
  // register the factory a second time.
  static const bool installed = [] {
    QAccessible::installFactory(RoleOf);
    return true;
  }();
  (void)installed;
}

}  // namespace tto::app
