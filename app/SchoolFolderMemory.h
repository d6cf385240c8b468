#pragma once

#include <QString>

namespace tto::app {

// The folder of the last school file picked in the file dialog, kept from one start of
// the program to the next in the person's configuration, where freedesktop desktops keep
// it: $XDG_CONFIG_HOME/transtarvosordalis/transtarvosordalis.conf (~/.config when the
// variable is unset), key Folder of group OpenDialogXML. Intake and return pick the same
// school file, usually far from the folder the program starts in.

// The settings file.
QString SchoolFolderSettingsFile();

// Where the file dialog starts: the remembered folder while it exists, else the home
// folder.
QString RememberedSchoolFolder();

// Remembers the folder of a picked school file, when that folder exists. Remembering is a
// convenience: a configuration folder that cannot be written leaves things as they were.
void RememberSchoolFolder(const QString& pickedFile);

}  // namespace tto::app
