// Qt's own texts (standard buttons, the edit fields' context menus) in German, from Qt's
// translations (Debian qt6-translations-l10n).
#pragma once

#include <QCoreApplication>

namespace tavo {

// Installs Qt's German translation in app; false when it is not installed (the texts stay
// English, except the question box's buttons, which the host names itself).
bool InstallGermanQtTexts(QCoreApplication& app);

}  // namespace tavo
