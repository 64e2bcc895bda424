// The settings panel's captions and their visibility through the Qt host.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "device/input_state.h"
#include "device/qt/error_window.h"
#include "device/qt/main_window.h"
#include "device/qt/qt_host.h"
#include "device/text_codec.h"

namespace tavo {
namespace {

TEST(SettingsPanelWidget, EveryCaptionCanBeSetAndHidden) {
  Tfrm_tavoDOS window;
  Ttv_popwin errorWindow(nullptr);
  QtHost host(window, errorWindow, {});
  SettingsPanelWidget& panel = *window.PN_CRT;
  // The error line waits for a missing diagram file.
  EXPECT_TRUE(panel.lb_Fehler1->isHidden());
  struct Case {
    PanelLabel label;
    QLabel* widget;
  } const cases[] = {
      {PanelLabel::CurrentValuesCaption, panel.lb_aktwerte_Cap}, {PanelLabel::G, panel.LB_G},
      {PanelLabel::Error1, panel.lb_Fehler1},                    {PanelLabel::Title, panel.Lb_3D},
      {PanelLabel::JOmegaRange, panel.LB_Frq_jomega},            {PanelLabel::LowerFrequency, panel.lb_ufrq},
      {PanelLabel::LowerFrequencyUnit, panel.lb_Einheit_uFrq},   {PanelLabel::UpperFrequency, panel.LB_oFrq},
      {PanelLabel::UpperFrequencyUnit, panel.lb_einheit_ofrq},   {PanelLabel::SigmaRange, panel.lb_frq_sigma},
      {PanelLabel::LeftSigma, panel.lb_liSigma},                 {PanelLabel::LeftSigmaUnit, panel.lb_Einheit_liSigma},
      {PanelLabel::RightSigma, panel.Lb_reSigma},                {PanelLabel::RightSigmaUnit, panel.lb_Einheit_reSigma},
      {PanelLabel::PointsPerAxis, panel.lb_Anzahl_Stuetz},       {PanelLabel::PoleMax, panel.lb_polmax},
  };
  for (const Case& c : cases) {
    const std::string text = "Feld " + std::to_string(static_cast<int>(c.label)) + " f\xFCr Hz";
    host.settingsPanel().setLabel(c.label, text);
    EXPECT_EQ(c.widget->text(), FromCp1252(text)) << c.widget->objectName().toStdString();
    host.settingsPanel().setLabelVisible(c.label, false);
    EXPECT_TRUE(c.widget->isHidden()) << c.widget->objectName().toStdString();
    host.settingsPanel().setLabelVisible(c.label, true);
    EXPECT_FALSE(c.widget->isHidden()) << c.widget->objectName().toStdString();
  }
}

// The longest captions of both modes are readable whole.
TEST(SettingsPanelWidget, LongestCaptionsFit) {
  Tfrm_tavoDOS window;
  Ttv_popwin errorWindow(nullptr);
  QtHost host(window, errorWindow, {});
  SettingsPanelWidget& panel = *window.PN_CRT;
  struct Case {
    PanelLabel label;
    QLabel* widget;
    const char* text;
  } const cases[] = {
      {PanelLabel::Title, panel.Lb_3D, "Ortskurve des Frequenzgangs und Bode-Diagramm"},
      {PanelLabel::JOmegaRange, panel.LB_Frq_jomega, "Kreisfrequenzbereich f\xFCr j*Omega in 1/s"},
      {PanelLabel::SigmaRange, panel.lb_frq_sigma, "Kreisfrequenzbereich f\xFCr Sigma in 1/s"},
      {PanelLabel::RightSigma, panel.Lb_reSigma, "Rechte Kreisfrequenz:"},
      {PanelLabel::PointsPerAxis, panel.lb_Anzahl_Stuetz, "Anzahl der St\xFCtzstellen je Achse:"},
  };
  for (const Case& c : cases) {
    host.settingsPanel().setLabel(c.label, c.text);
    EXPECT_GE(c.widget->width(), c.widget->sizeHint().width()) << c.text;
  }
}

// Progress lines set between event rounds are work going on: the host never sleeps for them.
TEST(SettingsPanelWidget, ProgressLinesNeverPassThroughTheIdleWait) {
  Tfrm_tavoDOS window;
  Ttv_popwin errorWindow(nullptr);
  QtHost host(window, errorWindow, {});
  InputState in;
  window.input = &in;
  host.attachInput(&in);
  for (int i = 0; i < 200; ++i) {
    host.settingsPanel().setLabel(PanelLabel::G, std::to_string(i));
    host.processEvents();
  }
  EXPECT_EQ(host.idleWaits(), 0);
}

// Whatever was typed into a field of the panel, modifiers included, and whichever control had the
// focus when the panel went away, the next key reaches the program.
TEST(SettingsPanelWidget, KeysReachTheProgramAfterThePanelWhateverWasTypedInIt) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> type;
    bool clickStart;
  } const cases[] = {
      {"Ctrl alone", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Control); }, true},
      {"Ctrl pressed, then the panel goes",
       [](QWidget* w) { QTest::keyPress(w, Qt::Key_Control); }, false},
      {"Ctrl+A and 25", [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(w, "25");
       }, true},
      {"Shift+Home", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier); }, true},
      {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, false},
      // Tab moves on to the next control, where its release arrives: no program key (which would
      // invert the screen).
      {"Tab onto the start button", [](QWidget* w) {
         QTest::keyPress(w, Qt::Key_Tab);
         QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
       }, true},
      {"Shift+Tab back", [](QWidget* w) {
         QTest::keyPress(w, Qt::Key_Backtab, Qt::ShiftModifier);
         QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
       }, true},
  };
  for (const Case& c : cases) {
    Tfrm_tavoDOS window;
    Ttv_popwin errorWindow(nullptr);
    QtHost host(window, errorWindow, {});
    InputState in;
    window.input = &in;
    host.attachInput(&in);
    window.resize(1024, 768);
    window.show();
    QApplication::setActiveWindow(&window);
    host.settingsPanel().setVisible(true);
    host.settingsPanel().setText(PanelField::PointsPerAxis, "20");
    host.settingsPanel().setFieldVisible(PanelField::PointsPerAxis, true);
    host.settingsPanel().setStartVisible(true);
    QApplication::processEvents();
    // The panel opens with the focus in its first visible field, its text selected.
    QWidget* field = window.PN_CRT->ED_Anz_Stuetz;
    EXPECT_EQ(QApplication::focusWidget(), field) << c.name;
    EXPECT_EQ(window.PN_CRT->ED_Anz_Stuetz->selectedText(), "20") << c.name;
    field->setFocus();  // as a click into it would
    c.type(field);
    if (c.clickStart) QTest::mouseClick(window.PN_CRT->bt_Start, Qt::LeftButton);
    host.settingsPanel().setVisible(false);
    QApplication::processEvents();
    ASSERT_FALSE(KeyPressed(in)) << c.name;  // a key left over would shift every read below
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_Left);
    ASSERT_TRUE(KeyPressed(in)) << c.name;
    EXPECT_EQ(ReadKey(in, host), 0) << c.name;
    EXPECT_EQ(ReadKey(in, host), 75) << c.name;  // no Ctrl prefix left over
    QTest::keyClick(target, Qt::Key_J, Qt::NoModifier);
    ASSERT_TRUE(KeyPressed(in)) << c.name;
    EXPECT_EQ(ReadKey(in, host), 'j') << c.name;
  }
}

}  // namespace
}  // namespace tavo
