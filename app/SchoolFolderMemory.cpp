/*
 * Reads and writes the remembered school folder in an INI settings file. Each call opens the file
 * afresh, so no state stays in memory between calls.
 */
#include "app/SchoolFolderMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tto::app {

namespace {

const QString kKey = QStringLiteral("OpenDialogXML/Folder");

}  // namespace

QString SchoolFolderSettingsFile() {
  // Read at every use, so that the environment of the moment decides.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/transtarvosordalis/transtarvosordalis.conf");
}

QString RememberedSchoolFolder() {
  const QSettings settings(SchoolFolderSettingsFile(), QSettings::IniFormat);
  const QString folder = settings.value(kKey).toString();
  // A stored folder that has since been removed, or an empty value, falls back to the home folder.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

void RememberSchoolFolder(const QString& pickedFile) {
  const QString folder = QFileInfo(pickedFile).absolutePath();
  if (!QFileInfo(folder).isDir()) return;
  QSettings settings(SchoolFolderSettingsFile(), QSettings::IniFormat);
  // An unchanged folder is not written again, so repeated picks in one place leave the file
  // untouched.
  if (settings.value(kKey).toString() == folder) return;
  settings.setValue(kKey, folder);
  settings.sync();
}

}  // namespace tto::app
