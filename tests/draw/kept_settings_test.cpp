/*
 * Checks that a KeptSettings scope restores just the drawing settings named by its bit mask. A
 * baseline is set on the device and read back, then each case returns to it, changes all the parts
 * inside a scope and compares what is left afterwards.
 */
#include "draw/kept_settings.h"

#include "support/device_fixture.h"

namespace tavo {
namespace {

using KeptSettingsTest = DeviceFixture<640, 480>;

struct Settings {
  Viewport view;
  int style = 0, pattern = 0, thickness = 0;
  TextSettings text;
};

Settings Read(Device& d) {
  Settings s;
  s.view = GetViewSettings(d);
  GetLineSettings(d, s.style, s.pattern, s.thickness);
  s.text = GetTextSettings(d);
  return s;
}

void Change(Device& d) {
  SetViewPort(d, 30, 40, 200, 100, false);
  SetLineStyle(d, 3, 0, 3);
  SetTextStyle(d, 2, 1, 20);
  SetTextJustify(d, 1, 2);
}

bool SameView(const Viewport& a, const Viewport& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.clip == b.clip;
}
// The pattern is left out because the baseline and Change both pass 0 for it, so it could not tell
// the two apart.
bool SameLine(const Settings& a, const Settings& b) { return a.style == b.style && a.thickness == b.thickness; }
bool SameText(const TextSettings& a, const TextSettings& b) {
  return a.font == b.font && a.direction == b.direction && a.size == b.size && a.horizontal == b.horizontal &&
         a.vertical == b.vertical;
}

// Each part is put back when it was kept and left as changed when it was not.
TEST_F(KeptSettingsTest, TheScopePutsBackExactlyThePartsItKept) {
  SetViewPort(d, 10, 20, 300, 250, true);
  SetLineStyle(d, 1, 0, 1);
  SetTextStyle(d, 0, 0, 11);
  SetTextJustify(d, 0, 0);
  const Settings before = Read(d);
  Change(d);
  const Settings changed = Read(d);
  // Every part has to differ after Change, otherwise a restored part would look the same as one
  // that was never touched.
  ASSERT_FALSE(SameView(before.view, changed.view));
  ASSERT_FALSE(SameLine(before, changed));
  ASSERT_FALSE(SameText(before.text, changed.text));

  struct Case {
    unsigned parts;
    bool view, line, text;
  } cases[] = {
      {KeptSettings::All, true, true, true},
      {KeptSettings::View, true, false, false},
      {KeptSettings::Line, false, true, false},
      {KeptSettings::Text, false, false, true},
      {KeptSettings::View | KeptSettings::Text, true, false, true},
  };
  for (const Case& c : cases) {
    // An earlier case leaves its unkept parts changed, so each one starts by putting the whole
    // baseline back.
    SetViewPort(d, before.view.x1, before.view.y1, before.view.x2, before.view.y2, before.view.clip);
    SetLineStyle(d, before.style, before.pattern, before.thickness);
    SetTextSettings(d, before.text);
    {
      // The block ends before the settings are read again, because the restoring happens when kept
      // is destroyed.
      KeptSettings kept(d, c.parts);
      Change(d);
    }
    const Settings after = Read(d);
    EXPECT_EQ(SameView(after.view, before.view), c.view) << c.parts;
    EXPECT_EQ(SameLine(after, before), c.line) << c.parts;
    EXPECT_EQ(SameText(after.text, before.text), c.text) << c.parts;
  }
}

}  // namespace
}  // namespace tavo
