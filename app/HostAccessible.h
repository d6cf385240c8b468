#pragma once

class QWidget;

namespace tto::app {

// Screen readers walk our application's tree from its top-level windows. Embedded into a
// foreign window, the main window is no top-level window for Qt any more, and the tree
// would be empty. While a main window is given here, the application lists it among its
// children; null ends that. Call before the event loop first runs: Qt keeps the
// application's accessible object once made.
void ShowEmbeddedToScreenReaders(QWidget* mainWindow);

}  // namespace tto::app
