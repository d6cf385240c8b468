#pragma once

namespace tto::app {

// Tells screen readers what the main window's parts are: the form is a window and each
// gradient panel a panel (a group of controls). Plain widgets would otherwise be
// announced as fillers, nothing a person can tell apart. Installing twice does no harm.
void InstallAccessibleRoles();

}  // namespace tto::app
