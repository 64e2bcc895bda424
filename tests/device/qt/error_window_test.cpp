#include "device/qt/error_window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "device/qt/qt_translation.h"
#include "device/text_codec.h"

namespace tavo {
namespace {

// Every message is readable whole: a long one widens the window, a short one keeps its size.
TEST(ErrorWindow, ShowsEveryMessageWhole) {
  struct Case {
    const char* message;
    bool wider;
  } const cases[] = {
      {" Fehler! ", false},
      {" Fehler in Zeile 12: 3 Zeilen \xFC" "bersprungen, in Zeile 40 keine Zahl, Lesen abgebrochen! ", true},
      {" Die Datei regelkreis_mit_langem_namen.dwk konnte nicht gespeichert werden! ", true},
  };
  for (const Case& c : cases) {
    Ttv_popwin window(nullptr);
    window.setMessage(FromCp1252(c.message));
    const QRect text = window.StTxt->geometry();
    EXPECT_GE(text.width(), window.StTxt->sizeHint().width()) << c.message;
    EXPECT_LE(text.right() + text.left(), window.width()) << c.message << ": the margin on the right as on the left";
    EXPECT_EQ(window.width() > 446, c.wider) << c.message;
    EXPECT_EQ(window.height(), 147);
    const QRect ok = window.BitBtn_ok->geometry();
    EXPECT_LE(std::abs(ok.center().x() - window.width() / 2), 1) << c.message;
  }
}

// Qt's standard texts (buttons, the edit fields' context menus) come in German.
TEST(QtTexts, AreGerman) {
  ASSERT_TRUE(InstallGermanQtTexts(*QCoreApplication::instance())) << "scripts/setup installs qt6-translations-l10n";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste").remove('&'), QString::fromUtf8("Einf\xC3\xBCgen"));
}

}  // namespace
}  // namespace tavo
