/*
 * Chooses the interface locale, Spanish of Spain when the system sets no language, and installs
 * Qt's qtbase translation for it.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tto::app {

namespace {

bool NoLanguageSet() {
  const QLocale::Language language = QLocale::system().language();
  return language == QLocale::C || language == QLocale::AnyLanguage;
}

}  // namespace

QLocale InterfaceLocale() {
  return NoLanguageSet() ? QLocale(QLocale::Spanish, QLocale::Spain) : QLocale::system();
}

QString LoadQtTranslations(QCoreApplication& application) {
  const QLocale locale = InterfaceLocale();
  // The default changes only in that case, so a language the system does set stays Qt's default.
  if (NoLanguageSet()) QLocale::setDefault(locale);
  auto* translator = new QTranslator(&application);
  // qtbase holds every text of the widgets and dialogs the window uses.
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A failed load leaves no translator behind and answers an empty string.
    delete translator;
    return {};
  }
  QCoreApplication::installTranslator(translator);
  return translator->filePath();
}

}  // namespace tto::app
