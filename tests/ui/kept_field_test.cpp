/*
 * Holds KeptField against plain WriteField: both must leave the same picture, but KeptField skips
 * a write when the screen already shows its result. drawn() counts the writes that were really
 * drawn, and the tests compare it with what each situation calls for. Two conditions on the device
 * switch the skipping off: an attached trace, and having no free watch slot for the field.
 */
#include "ui/kept_field.h"

#include <functional>
#include <vector>

#include "ui/dialogs.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

using KeptFieldTest = ShellFixture;

// Counts the texts that reach the device's trace and ignores lines and circles.
struct CountingTrace : DeviceTrace {
  void Line(int64_t, int64_t, int64_t, int64_t, int, int, int) override {}
  void Circle(int64_t, int64_t, int64_t, int, int) override {}
  void Text(int64_t, int64_t, int64_t, const std::string&) override { ++texts; }
  int texts = 0;
};

// Each step draws something or writes the field; the same steps with WriteField and with the kept
// field must leave the same pixels and fill settings after every step, while the kept field draws
// only where the screen would change.
TEST_F(KeptFieldTest, LeavesTheScreenAsWriteFieldWouldAndDrawsOnlyWhatChanged) {
  Device& d = app->dev;
  SetTextJustify(d, 0, 2);
  struct Step {
    const char* name;
    std::function<void()> draw;  // before the write; may be empty
    std::string text;
    bool drawn;  // the kept field draws in this step
  };
  // The steps build on each other: "back colour kept" may skip only because the step before it
  // already wrote with colour 14. The curve from (250, 190) to (420, 215) passes y 200 at x 318,
  // close to the field's start at (300, 200). The "X" begins one pixel inside the right end of
  // "Zeit", the narrowest overlap that must still cause a redraw.
  const std::vector<Step> steps = {
      {"first write", {}, "Zeitpunkt:   0.1", true},
      {"same text", {}, "Zeitpunkt:   0.1", false},
      {"same text again", {}, "Zeitpunkt:   0.1", false},
      {"a line elsewhere", [&] { DrawLine(d, 0, 400, 500, 400); }, "Zeitpunkt:   0.1", false},
      {"a curve through the field", [&] { DrawLine(d, 250, 190, 420, 215); }, "Zeitpunkt:   0.1", true},
      {"new text", {}, "Zeitpunkt:   0.2", true},
      {"a shorter text", {}, "Zeit", true},
      {"a text touching only the right edge", [&] { OutTextXY(d, 300 + TextWidth(d, "Zeit") - 1, 195, "X"); },
       "Zeit", true},
      {"after the cycle text", {}, "Zeit", false},
      {"another back colour", [&] { SetBackColor(d, 14); }, "Zeit", true},
      {"back colour kept", {}, "Zeit", false},
      {"a bigger font", [&] { SetTextStyle(d, 1, 0, 16); }, "Zeit", true},
      {"other justification", [&] { SetTextJustify(d, 1, 1); }, "Zeit", true},
      {"a solid fill over the screen", [&] {
         // Changes the fill settings as well as the pixels, so the comparison also covers what a
         // write does to those settings.
         SetFillStyle(d, 1, 4);
         FillBar(d, 0, 0, maxX(), maxY());
       },
       "Zeit", true},
      {"a clipping viewport", [&] { SetViewPort(d, 0, 0, 320, 400, true); }, "Zeit", true},
      {"clipped, unchanged", {}, "Zeit", false},
  };
  auto run = [&](bool kept, std::vector<QImage>& shots, std::vector<int>& fills) {
    // The steps end with a clipping viewport, another colour, font and justification. Without this
    // reset the second run would start from them and the pictures could not be compared.
    SetViewPort(d, 0, 0, maxX(), maxY(), false);
    SetBackColor(d, 15);
    SetTextStyle(d, 1, 0, 11);
    SetTextJustify(d, 0, 2);
    ClearScreen(d);
    // A new field for each run knows nothing of the screen, so its first write has to draw.
    KeptField field(d);
    std::vector<bool> drawn;
    for (const Step& s : steps) {
      if (s.draw) s.draw();
      const long before = field.drawn();
      if (kept) {
        field.write(*app, 300, 200, s.text);
      } else {
        WriteField(*app, 300, 200, s.text);
      }
      shots.push_back(screen());
      int pattern = -1, colour = -1;
      GetFillSettings(d, pattern, colour);
      // Packs both settings into one number: pattern 1 with colour 4 gives 104.
      fills.push_back(pattern * 100 + colour);
      if (kept) EXPECT_EQ(field.drawn() > before, s.drawn) << s.name;
    }
  };
  std::vector<QImage> plain, kept;
  std::vector<int> plainFills, keptFills;
  run(false, plain, plainFills);
  run(true, kept, keptFills);
  ASSERT_EQ(plain.size(), kept.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(plain[i] == kept[i]) << steps[i].name;
    EXPECT_EQ(plainFills[i], keptFills[i]) << steps[i].name;
  }
}

TEST_F(KeptFieldTest, ACopiedDrawingSeesEveryWrite) {
  Device& d = app->dev;
  CountingTrace trace;
  KeptField field(d);
  field.write(*app, 30, 40, "Echtzeit");
  d.trace = &trace;
  field.write(*app, 30, 40, "Echtzeit");
  field.write(*app, 30, 40, "Echtzeit");
  // The trace is a local and the device outlives it, so the pointer must be cleared. The next
  // write is skipped again, which leaves drawn() at 1 + 2 + 0 = 3.
  d.trace = nullptr;
  field.write(*app, 30, 40, "Echtzeit");
  EXPECT_EQ(trace.texts, 2);
  EXPECT_EQ(field.drawn(), 3);
}

// The device has a few watch slots: a field beyond them always writes, and a field gone frees
// its slot.
TEST_F(KeptFieldTest, FieldsBeyondTheWatchSlotsAlwaysWrite) {
  Device& d = app->dev;
  {
    std::vector<std::unique_ptr<KeptField>> fields;
    // The <= creates one field more than there are slots, so the last one gets none.
    for (size_t i = 0; i <= d.watches.size(); ++i) fields.push_back(std::make_unique<KeptField>(d));
    // The fields stand 60 pixels apart so that none disturbs another. Over three rounds a watched
    // field draws once, the one without a slot three times.
    for (int k = 0; k < 3; ++k)
      for (size_t i = 0; i < fields.size(); ++i) fields[i]->write(*app, 10, 40 + 60 * int(i), "Feld");
    for (size_t i = 0; i + 1 < fields.size(); ++i) EXPECT_EQ(fields[i]->drawn(), 1) << i;
    EXPECT_EQ(fields.back()->drawn(), 3);
  }
  for (PaintWatch* w : d.watches) EXPECT_EQ(w, nullptr);
}

}  // namespace
}  // namespace tavo
