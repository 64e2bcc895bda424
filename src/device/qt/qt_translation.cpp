/*
 * Loads Qt's own German texts into a translator owned by the application and installs it,
 * returning false when either step fails.
 */
#include "device/qt/qt_translation.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace tavo {

bool InstallGermanQtTexts(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);  // lives as long as the application
  if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace tavo
