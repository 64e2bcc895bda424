/*
 * Drives a live parameter window with synthetic focus, key and mouse events and compares its
 * controls and results() with the request it was opened with. Each test gets a fresh window from
 * the fixture; pt1() describes a two-field request, open() applies and shows it, and enter() moves
 * the focus as a click would. Outcome tests then click OK or cancel and read results(), which
 * stays readable after the window has closed. A QApplication must exist before the fixture is
 * built.
 */
#include "device/qt/param_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/param_dialog.h"

namespace tavo {
namespace {

struct ParamWindowTest : ::testing::Test {
  TtAvo_paramEin window{nullptr};

  ParamWindowRequest pt1() {
    ParamWindowRequest r;
    r.title = "PT1-Glied";
    // The literal is split after \xDC because the following "be" are hex digits and would be
    // absorbed into the escape. The byte is the capital U umlaut in code page 1252; the window
    // must show it as Unicode.
    r.labels = {"Zeitkonstante T", "\xDC" "bertragungsbeiwert KP", ""};
    r.values = {2.0, 12345.0, 0};
    r.fieldVisible = {true, true, false};
    r.shown = {ParamNumberText(2.0), ParamNumberText(12345.0), ""};
    r.designation = "Temperatur";
    r.numberKeyUp = ParamFieldKeyUp;
    return r;
  }
  void open(const ParamWindowRequest& r) {
    window.setup(r);
    window.show();
    window.activateWindow();
    // Showing and activation take effect through events, so they are handled here before a test
    // touches the focus.
    QApplication::processEvents();
  }
  // Clicking into a field gives it the focus, which empties it.
  void enter(int i) {
    window.MaskEd_Par[i]->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
};

TEST_F(ParamWindowTest, ControlsSitAtTheirDesignedPlaces) {
  EXPECT_EQ(window.size(), QSize(696, 273));
  // The three columns share their rows: caption at y 26, opening value at 46, entry field at 65.
  const int xs[3] = {7, 195, 397}, widths[3] = {143, 163, 150};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.lb_Par[i]->pos(), QPoint(xs[i], 26));
    EXPECT_EQ(window.lbPar_org[i]->pos(), QPoint(xs[i], 46));
    EXPECT_EQ(window.MaskEd_Par[i]->pos(), QPoint(xs[i], 65));
    EXPECT_EQ(window.MaskEd_Par[i]->width(), widths[i]);
  }
  EXPECT_EQ(window.lb_SigName->pos(), QPoint(33, 111));
  EXPECT_EQ(window.Ed_Signame->geometry().topLeft(), QPoint(228, 111));
  EXPECT_EQ(window.Ed_Signame->width(), 163);
  EXPECT_EQ(window.Bitbt_ok->geometry(), QRect(143, 143, 124, 27));
  EXPECT_EQ(window.BitBt_Abbruch->geometry(), QRect(299, 143, 137, 27));
}

TEST_F(ParamWindowTest, Pt1ShowsTwoFieldsWithTheirValuesAbove) {
  open(pt1());
  EXPECT_EQ(window.sTxt_GliedName->text(), "PT1-Glied");
  EXPECT_EQ(window.lb_Par[0]->text(), "Zeitkonstante T");
  EXPECT_EQ(window.lb_Par[1]->text(), QString::fromUtf8("Übertragungsbeiwert KP"));
  EXPECT_EQ(window.lbPar_org[0]->text(), "  2.0000000000");
  // The exponent goes in steps of three: 12345 is shown as 12.345 times 10^3.
  EXPECT_EQ(window.lbPar_org[1]->text(), " 12.3450000000 E3");
  EXPECT_TRUE(window.MaskEd_Par[1]->isVisible());
  EXPECT_FALSE(window.MaskEd_Par[2]->isVisible());
  EXPECT_EQ(window.lbPar_org[2]->text(), "");
  EXPECT_EQ(window.Ed_Signame->text(), "Temperatur");
}

TEST_F(ParamWindowTest, EnteringAFieldEmptiesItAndOkWithoutTypingKeepsTheValue) {
  open(pt1());
  enter(1);
  EXPECT_EQ(window.MaskEd_Par[1]->text(), "");
  EXPECT_EQ(window.lbPar_org[1]->text(), " 12.3450000000 E3");
  QTest::mouseClick(window.Bitbt_ok, Qt::LeftButton);
  const ParamWindowResult r = window.results();
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.values[0], 2.0);
  // The field is empty at this point, yet OK returns the opening 12345 and not 0: an empty entry
  // means unchanged.
  EXPECT_EQ(r.values[1], 12345.0);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ParamWindowTest, TypedExponentAbove100IsRefusedCharacterByCharacter) {
  open(pt1());
  enter(0);
  QTest::keyClicks(window.MaskEd_Par[0], "1e200");
  // "1e20" is accepted; the last 0 would make the exponent 200, so that one character is dropped
  // and the rest stays.
  EXPECT_EQ(window.MaskEd_Par[0]->text(), "1e20");
  QTest::mouseClick(window.Bitbt_ok, Qt::LeftButton);
  EXPECT_EQ(window.results().values[0], 1e20);
}

TEST_F(ParamWindowTest, TypedValuesAndDesignationAreTakenOnOk) {
  open(pt1());
  enter(0);
  QTest::keyClicks(window.MaskEd_Par[0], "3.5 E-2");
  enter(1);
  QTest::keyClicks(window.MaskEd_Par[1], "1,5");
  window.Ed_Signame->setFocus();
  window.Ed_Signame->clear();
  QTest::keyClicks(window.Ed_Signame, "Druck");
  QTest::mouseClick(window.Bitbt_ok, Qt::LeftButton);
  const ParamWindowResult r = window.results();
  EXPECT_DOUBLE_EQ(r.values[0], 0.035);
  // The decimal sign is the point: "1,5" yields 1.0, neither 1.5 nor 15.
  EXPECT_EQ(r.values[1], 1.0);
  EXPECT_EQ(r.designation, "Druck");
}

TEST_F(ParamWindowTest, CancelAfterTypingReturnsTheOpeningValues) {
  open(pt1());
  enter(0);
  QTest::keyClicks(window.MaskEd_Par[0], "99");
  QTest::keyClicks(window.Ed_Signame, "x");
  QTest::mouseClick(window.BitBt_Abbruch, Qt::LeftButton);
  const ParamWindowResult r = window.results();
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.values[0], 2.0);
  EXPECT_EQ(r.designation, "Temperatur");
}

TEST_F(ParamWindowTest, TabbingIntoAFieldDoesNotSetItToZero) {
  open(pt1());
  enter(0);
  // Tab moves the focus on to the second field, which counts as entering it although nothing is
  // typed there.
  QTest::keyClick(window.MaskEd_Par[0], Qt::Key_Tab);
  QApplication::processEvents();
  QTest::mouseClick(window.Bitbt_ok, Qt::LeftButton);
  EXPECT_EQ(window.results().values[1], 12345.0);
}

// The window opens with the focus in the first field and its value selected, also after the last
// use was closed by a click on OK (which left the focus on the button): typing replaces the value.
TEST_F(ParamWindowTest, EveryOpeningStartsInTheFirstFieldWithItsValueSelected) {
  const char* typed[] = {"7", "4.5"};
  const double expected[] = {7.0, 4.5};
  for (int round = 0; round < 2; ++round) {
    // setup() runs again on the same window, so the second round must show 2.0 and not the 7
    // accepted in the first.
    open(pt1());
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    // Fatal on failure, because the keys below are sent to this pointer.
    ASSERT_EQ(focus, window.MaskEd_Par[0]) << "opening " << round;
    EXPECT_EQ(window.MaskEd_Par[0]->selectedText(), "  2.0000000000") << "opening " << round;
    QTest::keyClicks(focus, typed[round]);
    QTest::mouseClick(window.Bitbt_ok, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.results().values[0], expected[round]) << "opening " << round;
  }
}

}  // namespace
}  // namespace tavo
