#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace tto::app {

// Qt's own texts (the file dialog's labels and buttons, context menus) in the person's
// language. The system's texts are Spanish, and so are its users: when no language is set
// (the C or POSIX locale) Qt speaks Spanish too.
QLocale InterfaceLocale();

// Loads Qt's translations for InterfaceLocale() from Qt's translations folder (Debian:
// qt6-translations-l10n) into the application, and makes that locale the default one for
// Qt's formatting of sizes and dates. Answers the file loaded, or nothing when Qt speaks
// that language untranslated (English) or no translation for it is installed.
QString LoadQtTranslations(QCoreApplication& application);

}  // namespace tto::app
