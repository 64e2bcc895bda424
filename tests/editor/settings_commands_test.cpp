/*
 * Runs the diagram's number settings through one table, so that title, label, taking a value, zero
 * and cancel are checked alike for each, and tests the mouse speed box separately. A setting test
 * stores a known value, queues an answer, calls the command through its function pointer and reads
 * the same field again. The box is driven by queued keys instead, and its drawing is judged by
 * comparing screen images.
 */
#include "editor/settings_commands.h"

#include <gtest/gtest.h>

#include "support/shell_fixture.h"

namespace tavo {
namespace {

struct SettingCase {
  const char* name;
  void (*command)(App&);
  // A pointer to member: app->diagram.*c.field reaches the setting that the command is meant to
  // change.
  double Diagram::*field;
  const char* title;
  const char* label;
};

const SettingCase kSettings[] = {
    {"IterationInterval", SetIterationInterval, &Diagram::IterationInterval, "", "Integrationsintervall"},
    {"EndTime", SetEndTime, &Diagram::EndTime, "", "Endzeitpunkt der Simulation"},
    {"TimeAxisRange", SetTimeAxisRange, &Diagram::TimeAxisRange, "", "Zeitfenster"},
    {"YFactor", SetYFactor, &Diagram::YFactor, "y-Achse Zeitdiagramm (Minuszeichen f\xFCr +/-)",
     "Maximalwert Ordinate"},
    {"SampleInterval", SetSampleInterval, &Diagram::SampleInterval, "Reales Abtastintervall des Prozesses",
     "t_Abtast in Sekunden"},
};

ParamAnswer Typed(const std::string& text, bool ok = true) {
  ParamAnswer a;
  a.typed[0] = text;
  a.ok = ok;
  return a;
}

using SettingsTest = ShellFixture;

TEST_F(SettingsTest, EachSettingOpensOneFieldWithItsTitleLabelAndValue) {
  for (const SettingCase& c : kSettings) {
    // 0.25 is put in first so that the request can be seen to show this setting's present value
    // and not another's.
    app->diagram.*c.field = 0.25;
    host.paramRequests.clear();
    host.answerParams(Typed("-2"));
    c.command(*app);
    ASSERT_EQ(host.paramRequests.size(), 1u) << c.name;
    const ParamWindowRequest& r = host.paramRequests[0];
    EXPECT_EQ(r.title, c.title) << c.name;
    EXPECT_EQ(r.labels[0], c.label) << c.name;
    EXPECT_EQ(r.values[0], 0.25) << c.name;
    EXPECT_FALSE(r.fieldVisible[1]) << c.name;
    EXPECT_FALSE(r.fieldVisible[2]) << c.name;
    EXPECT_EQ(r.designation, "") << c.name;
    // No range checks: a negative value is taken (for YFactor the symmetric axis).
    EXPECT_EQ(app->diagram.*c.field, -2.0) << c.name;
  }
}

TEST_F(SettingsTest, ZeroIsRefusedOnlyForTheIntegrationStep) {
  for (const SettingCase& c : kSettings) {
    app->diagram.*c.field = 0.5;
    host.answerParams(Typed("0"));
    c.command(*app);
    // Only for the integration step does a typed 0 leave the old 0.5 in place; the other settings
    // become 0.
    const bool isStep = c.field == &Diagram::IterationInterval;
    EXPECT_EQ(app->diagram.*c.field, isStep ? 0.5 : 0.0) << c.name;
  }
}

TEST_F(SettingsTest, CancelKeepsTheValue) {
  for (const SettingCase& c : kSettings) {
    app->diagram.*c.field = 3.0;
    host.answerParams(Typed("7", false));
    c.command(*app);
    EXPECT_EQ(app->diagram.*c.field, 3.0) << c.name;
  }
}

// The three keys are used up and the box still waits for one, so the host throws ScriptExhausted.
// Had any of them ended the box, the call would have returned normally.
TEST_F(SettingsTest, MouseSpeedBoxIgnoresOtherKeys) {
  host.type("ax").key(HostKey::Enter);
  EXPECT_THROW(MouseSpeedQuestion(*app), ScriptExhausted);
}

// The characters ; < = have the codes 0x3B to 0x3D, which are also the PC scan codes of F1 to F3,
// so the box has to end on either form of the key.
TEST_F(SettingsTest, MouseSpeedBoxEndsOnF1F2F3AndTheirCharactersAndRestoresTheScreen) {
  const struct {
    const char* name;
    bool extended;
    uint8_t code;
  } keys[] = {{"F1", true, HostKey::F1},     {"F2", true, HostKey::F1 + 1}, {"F3", true, HostKey::F1 + 2},
              {";", false, ';'},             {"<", false, '<'},             {"=", false, '='}};
  for (const auto& k : keys) {
    const QImage before = screen();
    QImage during;
    // The q must be ignored. The picture is then taken while the box is still open; if q had
    // closed it, during would still be null after the call.
    host.typeChar('q').call([&] { during = screen(); });
    if (k.extended) host.key(k.code);
    else host.typeChar(static_cast<char>(k.code));
    MouseSpeedQuestion(*app);
    EXPECT_FALSE(during.isNull()) << k.name << ": the box ended on another key";
    EXPECT_NE(during, before) << k.name << ": the box was not on the screen";
    const QImage after = screen();
    int differ = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) differ += after.pixel(x, y) != before.pixel(x, y);
    // The loop below uses up what the script still holds, so that nothing left over reaches the
    // box of the next key.
    EXPECT_EQ(differ, 0) << k.name;
    while (!host.scriptDone()) host.processEvents();
  }
}

}  // namespace
}  // namespace tavo
