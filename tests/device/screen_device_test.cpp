// Screen set-up, colours, settings, event processing, Delay and the error window.
#include "device/screen_device.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "device/null_host.h"

#include <QImage>

#include <functional>

#include "support/device_fixture.h"
#include "support/scripted_host.h"

namespace tavo {
namespace {

using ScreenTest = DeviceFixture<200, 150>;

// Index 13 shares its RGB value with 7, so the way back gives 7. Indices outside 0 to 15, such as
// 16, -1 and 255, turn into black and come back as 0.
TEST(ColorTable, IndexToRgbAndBack) {
  struct Case {
    int index;
    Rgb rgb;
    int back;
  } cases[] = {{0, 0x000000, 0},  {1, 0x0000FF, 1},  {2, 0x008000, 2},  {3, 0x008080, 3},
               {4, 0x800080, 4},  {5, 0xFF00FF, 5},  {6, 0x800000, 6},  {7, 0xC0C0C0, 7},
               {8, 0x808080, 8},  {9, 0x000080, 9},  {10, 0x00FF00, 10}, {11, 0x00FFFF, 11},
               {12, 0xFF0000, 12}, {13, 0xC0C0C0, 7}, {14, 0xFFFF00, 14}, {15, 0xFFFFFF, 15},
               {16, 0x000000, 0}, {-1, 0x000000, 0}, {255, 0x000000, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorOf(c.index), c.rgb) << "index " << c.index;
    EXPECT_EQ(IndexOfColor(ColorOf(c.index)), c.back) << "index " << c.index;
  }
}

TEST(ColorTable, UnknownRgbGivesBlue) {
  // The lookup wants an exact match and does not search for the nearest colour: 0xFFFFFE is one
  // step from white and still gives 1, not 15.
  for (Rgb rgb : {Rgb(0x123456), Rgb(0x010101), kWindowFaceColor, Rgb(0xFFFFFE)})
    EXPECT_EQ(IndexOfColor(rgb), 1) << std::hex << rgb;
}

// The device keeps colours as RGB, so the getters return the index found for that RGB: 13 reads
// back as 7, and 16, being black, as 0.
TEST_F(ScreenTest, DrawAndBackColorReadBackAsIndices) {
  SetDrawColor(d, 13);
  SetBackColor(d, 16);
  EXPECT_EQ(GetDrawColor(d), 7);
  EXPECT_EQ(GetBackColor(d), 0);
}

TEST_F(ScreenTest, InitScreenTakesWholeSurfaceAndPublishesSize) {
  // Viewport, panel, position, fill style and the drawing switch are all moved off their defaults
  // first, so each check below sees something InitScreen itself has reset.
  SetViewPort(d, 10, 10, 50, 50, true);
  host.panelVisible = true;
  MoveTo(d, 7, 8);
  SetFillStyle(d, 1, 12);
  BlankScreen(d);
  const long calls = host.processEventsCalls;
  InitScreen(d);
  // InitScreen hands control to the host's event handling at least once; ClearScreen, below, must
  // not.
  EXPECT_GT(host.processEventsCalls, calls);
  const Viewport v = GetViewSettings(d);
  EXPECT_EQ(v.x1, 0);
  EXPECT_EQ(v.y1, 0);
  // Corners are the last valid coordinates, hence 199 and 149 on a surface of 200 by 150.
  EXPECT_EQ(v.x2, 199);
  EXPECT_EQ(v.y2, 149);
  EXPECT_FALSE(v.clip);
  EXPECT_EQ(d.st.maxX, 199);
  EXPECT_EQ(d.st.maxY, 149);
  EXPECT_EQ(MaxX(d), 199);
  EXPECT_EQ(MaxY(d), 149);
  EXPECT_FALSE(host.panelVisible);
  EXPECT_TRUE(d.st.drawingActive);
  EXPECT_EQ(d.st.curX, 0);
  EXPECT_EQ(d.st.curY, 0);
  EXPECT_EQ(Px(100, 100), 0xFFFFFFu);  // background over the face colour
  // Fill style is none, the recorded settings stay as SetFillStyle left them.
  FillBar(d, 0, 0, 20, 20);
  EXPECT_EQ(Px(5, 5), 0xFFFFFFu);
  int pattern = -1, colour = -1;
  GetFillSettings(d, pattern, colour);
  EXPECT_EQ(pattern, 1);
  EXPECT_EQ(colour, 12);
}

// Compared with InitScreen, ClearScreen keeps the viewport and overwrites the recorded fill
// settings with pattern 0 and the background colour. Both hide the panel and put the position back
// to 0,0.
TEST_F(ScreenTest, ClearScreenFillsSurfaceAndRecordsEmptyFill) {
  SetViewPort(d, 10, 10, 50, 50, true);
  SetFillStyle(d, 1, 12);
  SetBackColor(d, 14);
  host.panelVisible = true;
  MoveTo(d, 3, 4);
  const long calls = host.processEventsCalls;
  ClearScreen(d);
  EXPECT_EQ(host.processEventsCalls, calls);
  // This corner and the opposite one lie outside the clipping viewport of 10 to 50: the fill
  // covers the whole surface regardless.
  EXPECT_EQ(Px(0, 0), 0xFFFF00u);
  EXPECT_EQ(Px(199, 149), 0xFFFF00u);
  EXPECT_EQ(GetViewSettings(d).x1, 10);
  EXPECT_FALSE(host.panelVisible);
  EXPECT_EQ(d.st.curX, 0);
  int pattern = -1, colour = -1;
  GetFillSettings(d, pattern, colour);
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(colour, 14);
  // Nothing is filled until SetFillStyle; rectangles are outlines only.
  SetViewPort(d, 0, 0, 199, 149, false);
  FillBar(d, 0, 0, 30, 30);
  EXPECT_EQ(Px(5, 5), 0xFFFF00u);
  DrawRectangle(d, 0, 0, 30, 30);
  EXPECT_EQ(Px(0, 0), 0x000000u);
  EXPECT_EQ(Px(5, 5), 0xFFFF00u);
}

// drawingActive gates lines but not bars. Both BlankScreen and ShowSettingsPanel clear it and
// paint the surface in the window's face colour; InitScreen sets it again.
TEST_F(ScreenTest, BlankScreenAndSettingsPanelStopDrawing) {
  BlankScreen(d);
  EXPECT_EQ(Px(0, 0), kWindowFaceColor);
  EXPECT_FALSE(d.st.drawingActive);
  DrawLine(d, 0, 5, 100, 5);
  EXPECT_EQ(Px(10, 5), kWindowFaceColor);
  SetFillStyle(d, 1, 12);
  FillBar(d, 0, 0, 10, 10);  // bars paint regardless
  EXPECT_EQ(Px(5, 5), 0xFF0000u);

  // Drawing has to be switched on again here, otherwise the checks after ShowSettingsPanel would
  // pass on what BlankScreen left behind.
  InitScreen(d);
  MoveTo(d, 20, 20);
  ShowSettingsPanel(d);
  EXPECT_TRUE(host.panelVisible);
  EXPECT_FALSE(d.st.drawingActive);
  EXPECT_EQ(Px(100, 100), kWindowFaceColor);
  EXPECT_EQ(d.st.curX, 0);
  EXPECT_EQ(d.st.fillStyle, FillStyle::None);
  EXPECT_EQ(GetScreenMode(d), 1);
}

// With drawing off, the moves are dropped as well as the painting. The position stays at 5,6 from
// before BlankScreen; it does not become 51,61 through MoveTo and MoveRel or 100,100 through
// LineTo.
TEST_F(ScreenTest, WhileDrawingIsOffPositionAndTextStay) {
  MoveTo(d, 5, 6);
  BlankScreen(d);
  MoveTo(d, 50, 60);
  MoveRel(d, 1, 1);
  LineTo(d, 100, 100);
  DrawCircle(d, 50, 50, 10);
  OutTextXY(d, 50, 50, "Text");
  EXPECT_EQ(d.st.curX, 5);
  EXPECT_EQ(d.st.curY, 6);
  for (int y = 0; y < 150; y += 3)
    for (int x = 0; x < 200; x += 3) ASSERT_EQ(Px(x, y), kWindowFaceColor) << x << "," << y;
}

// Several patterns share one style, so the reported number can differ from the one set: 4 is
// reported as 3 and 6 as 5. Patterns without a style, here 0, 8 and -3, are reported as 0 with the
// background colour 15 in place of the colour passed in.
TEST_F(ScreenTest, FillSettingsReportPatternsThatRestoreTheStyle) {
  SetBackColor(d, 15);
  struct Case {
    int pattern, colour, reportedPattern, reportedColour;
    FillStyle style;
  } cases[] = {{0, 4, 0, 15, FillStyle::None},
               {1, 4, 1, 4, FillStyle::Solid},
               {2, 13, 2, 7, FillStyle::Horizontal},
               {3, 2, 3, 2, FillStyle::BackwardDiagonal},
               {4, 2, 3, 2, FillStyle::BackwardDiagonal},
               {5, 6, 5, 6, FillStyle::ForwardDiagonal},
               {6, 6, 5, 6, FillStyle::ForwardDiagonal},
               {7, 9, 7, 9, FillStyle::CrossHatch},
               {8, 9, 0, 15, FillStyle::None},
               {-3, 9, 0, 15, FillStyle::None}};
  for (const Case& c : cases) {
    SetFillStyle(d, c.pattern, c.colour);
    EXPECT_EQ(d.st.fillStyle, c.style) << c.pattern;
    int p = -1, col = -1;
    GetFillSettings(d, p, col);
    EXPECT_EQ(p, c.reportedPattern) << c.pattern;
    EXPECT_EQ(col, c.reportedColour) << c.pattern;
    // Solid is set in between so that the style checked last can only come from the reported pair,
    // not from the first call.
    SetFillStyle(d, 1, 1);
    SetFillStyle(d, p, col);
    EXPECT_EQ(d.st.fillStyle, c.style) << "restored " << c.pattern;
  }
}

// The device holds the fill colour it paints with apart from the settings it reports.
// SetBackColor(2) changes the first, so the bar comes out green, while GetFillSettings still
// answers 1 and 12. The solid style survives.
TEST_F(ScreenTest, BackColorAlsoBecomesFillColour) {
  SetFillStyle(d, 1, 12);
  SetBackColor(d, 2);
  FillBar(d, 0, 0, 10, 10);
  EXPECT_EQ(Px(5, 5), 0x008000u);
  int p, c;
  GetFillSettings(d, p, c);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(c, 12);
}

TEST_F(ScreenTest, LineSettings) {
  struct Case {
    // Styles outside 0 to 4 are reported as 4 and thicknesses below 1 as 1, so -1 with -4 gives 4
    // and 1. Larger thicknesses, such as 7, are kept.
    int style, thickness, reportedStyle, reportedThickness;
  } cases[] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3},
               {4, 7, 4, 7}, {5, 1, 4, 1}, {-1, -4, 4, 1}};
  for (const Case& c : cases) {
    SetLineStyle(d, c.style, 99, c.thickness);
    int s = -1, p = -1, t = -1;
    GetLineSettings(d, s, p, t);
    EXPECT_EQ(s, c.reportedStyle) << c.style;
    // The pattern argument, 99 in the call, is not kept: the reported pattern is 0.
    EXPECT_EQ(p, 0);
    EXPECT_EQ(t, c.reportedThickness) << c.style;
  }
}

TEST_F(ScreenTest, ViewportNeedsSecondCornerRightOfAndBelowFirst) {
  SetViewPort(d, 10, 20, 60, 70, true);
  struct Case {
    // In turn: x2 left of x1, x2 equal to x1, y2 equal to y1, and both corners reversed. Equality
    // is refused too, so a viewport has at least one pixel step in each direction.
    int x1, y1, x2, y2;
  } ignored[] = {{100, 50, 90, 400}, {10, 10, 10, 20}, {10, 20, 30, 20}, {30, 30, 5, 5}};
  for (const Case& c : ignored) {
    SetViewPort(d, c.x1, c.y1, c.x2, c.y2, false);
    const Viewport v = GetViewSettings(d);
    EXPECT_EQ(v.x1, 10);
    EXPECT_EQ(v.y1, 20);
    EXPECT_EQ(v.x2, 60);
    EXPECT_EQ(v.y2, 70);
    // A refused call changes nothing at all: the clip flag stays true although false was passed.
    EXPECT_TRUE(v.clip);
  }
  MoveTo(d, 3, 4);
  // An accepted viewport leaves the current position as it was, with no reset to the new origin.
  SetViewPort(d, 0, 0, 100, 100, false);
  EXPECT_EQ(d.st.curX, 3);
  EXPECT_EQ(d.st.curY, 4);
}

TEST_F(ScreenTest, ClearViewPortFillsSolidAndDropsTheFillStyle) {
  SetFillStyle(d, 2, 12);
  SetBackColor(d, 11);
  SetViewPort(d, 20, 30, 40, 50, true);
  ClearViewPort(d);
  EXPECT_EQ(Px(20, 30), 0x00FFFFu);
  // The second corner is exclusive for the fill: with a viewport from 20,30 to 40,50 the last
  // painted pixel is 39,49, and column 40 and row 50 keep the white background.
  EXPECT_EQ(Px(39, 49), 0x00FFFFu);
  EXPECT_EQ(Px(40, 49), 0xFFFFFFu);
  EXPECT_EQ(Px(39, 50), 0xFFFFFFu);
  EXPECT_EQ(d.st.fillStyle, FillStyle::None);
  EXPECT_EQ(d.st.fillColor, 0x00FFFFu);
  int p, c;
  GetFillSettings(d, p, c);
  // The recorded settings still say 2 and 12, though the active style is now None and the active
  // fill colour is the background's.
  EXPECT_EQ(p, 2);
  EXPECT_EQ(c, 12);
}

// Which operations hand control to the host's event handling.
TEST_F(ScreenTest, OperationsProcessEventsAsTheirRulesSay) {
  // The cases run in order on one device, and the order matters: BlankScreen switches drawing off
  // for the "while off" entries after it. DrawLine and DrawCircle process events even then,
  // whereas LineTo does not.
  struct Case {
    const char* name;
    std::function<void()> op;
    bool processes;
  } cases[] = {
      {"InitScreen", [&] { InitScreen(d); }, true},
      {"ClearScreen", [&] { ClearScreen(d); }, false},
      {"SetFillStyle", [&] { SetFillStyle(d, 1, 2); }, true},
      {"SetDrawColor", [&] { SetDrawColor(d, 2); }, false},
      {"MoveTo", [&] { MoveTo(d, 1, 1); }, false},
      {"LineTo", [&] { LineTo(d, 10, 10); }, true},
      {"DrawLine", [&] { DrawLine(d, 0, 0, 10, 10); }, true},
      {"DrawRectangle", [&] { DrawRectangle(d, 0, 0, 10, 10); }, true},
      {"FillBar", [&] { FillBar(d, 0, 0, 10, 10); }, true},
      {"DrawCircle", [&] { DrawCircle(d, 20, 20, 5); }, true},
      {"Invert_Range", [&] { Invert_Range(d, 0, 0, 5, 5); }, true},
      {"OutTextXY", [&] { OutTextXY(d, 20, 20, "a"); }, false},
      {"TextWidth", [&] { TextWidth(d, "a"); }, false},
      {"SetViewPort", [&] { SetViewPort(d, 0, 0, 50, 50, false); }, false},
      {"ClearViewPort", [&] { ClearViewPort(d); }, true},
      {"RegionRect", [&] { RegionRect(d, 0, 0, 5, 5); }, false},
      {"RegionAlloc", [&] { int h; RegionAlloc(d, h, 0); }, true},
      {"RegionGrab", [&] { RegionGrab(d, 0, 0, 0, 0, 0); }, true},
      {"RestoreRegion", [&] { RestoreRegion(d, 0, 0, 0, 0); }, true},
      {"RegionFree", [&] { RegionFree(d, 0, 0); }, true},
      {"Tone", [&] { Tone(d, 1000); }, false},
      {"BlankScreen", [&] { BlankScreen(d); }, false},
      {"DrawLine while off", [&] { DrawLine(d, 0, 0, 10, 10); }, true},
      {"DrawCircle while off", [&] { DrawCircle(d, 20, 20, 5); }, true},
      {"LineTo while off", [&] { LineTo(d, 10, 10); }, false},
      {"ShowSettingsPanel", [&] { ShowSettingsPanel(d); }, false},
  };
  for (const Case& c : cases) {
    const long before = host.processEventsCalls;
    c.op();
    // Only whether events were processed counts here, not how many rounds an operation ran.
    EXPECT_EQ(host.processEventsCalls > before, c.processes) << c.name;
  }
}

TEST_F(ScreenTest, DelayWaitsOnTheTickClockHandlingEvents) {
  // The scripted key gives Delay something to deliver; at the end it must have arrived in the
  // device's input.
  host.typeChar('x');
  const size_t pending = host.pending();
  const uint32_t start = host.tickCount();
  Delay(d, 0);
  // Even a delay of 0 waits until the clock has moved, so at least one event round takes place.
  EXPECT_GE(host.tickCount() - start, 1u);
  EXPECT_LT(host.pending(), pending);  // pending events were handled
  const long before = host.processEventsCalls;
  const uint32_t t0 = host.tickCount();
  Delay(d, 250);
  // The wait ends once the elapsed time exceeds the request: after 250 rounds exactly 250 ms have
  // passed, which is not yet enough, so a further round follows.
  EXPECT_EQ(host.tickCount() - t0, 251u);  // more than 250 ms, one virtual ms per event round
  EXPECT_EQ(host.processEventsCalls - before, 251);
  EXPECT_TRUE(host.scriptDone());
  EXPECT_TRUE(KeyPressed(d.input));
}

class WrappingClockHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  // Unsigned arithmetic wraps, so a base clock below 1020 reads just under 2^32. A base of 1000,
  // for example, gives 4294967276, and 20 ticks later the reading is 0.
  uint32_t tickCount() override { return ScriptedHost::tickCount() - 1000u - 20u; }  // near 2^32
};

TEST(Delay, SurvivesTheTickCounterWrapping) {
  WrappingClockHost host(50, 50);
  Device d;
  AttachDevice(d, host);
  // Guards the set-up: without a reading this high the test would say nothing about the wrap.
  ASSERT_GT(host.tickCount(), 0xFFFF0000u);
  const long before = host.processEventsCalls;
  Delay(d, 100);
  // The elapsed time has to be an unsigned difference, which stays right across the wrap: from
  // 4294967276 to 5 is 25. The count is 101 because the wait must exceed 100.
  EXPECT_EQ(host.processEventsCalls - before, 101);
}

TEST_F(ScreenTest, ErrorPopupOpensTheErrorWindowAtAThirdOfTheScreen) {
  ErrorPopup(d, "Datei nicht gefunden");
  ASSERT_EQ(host.errorMessages.size(), 1u);
  EXPECT_EQ(host.errorMessages[0], "Datei nicht gefunden");
  EXPECT_EQ(host.errorCaptions[0], "    Fehler!    ");
  // Integer division of the largest coordinates gives 66 and 49. Dividing the height of 150
  // instead would give 50.
  EXPECT_EQ(host.errorPositions[0], std::make_pair(199 / 3, 149 / 3));
}

// A host that answers true to consoleMessages() gets error texts through printMessage() and no
// error window is opened.
class ConsoleHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  bool consoleMessages() const override { return true; }
  void printMessage(const std::string& message) override { printed.push_back(message); }
  std::vector<std::string> printed;
};

TEST(ErrorPopup, ConsoleHostPrintsTheMessage) {
  ConsoleHost host(100, 100);
  Device d;
  AttachDevice(d, host);
  ErrorPopup(d, "Zu viele Bl\xF6" "cke");
  EXPECT_TRUE(host.errorMessages.empty());
  ASSERT_EQ(host.printed.size(), 1u);
  // The bytes arrive unconverted, still in the single-byte encoding. The literal is split because
  // the c after \xF6 is a hex digit and would be read as part of the escape.
  EXPECT_EQ(host.printed[0], "Zu viele Bl\xF6" "cke");
}

TEST_F(ScreenTest, ConverterPortsReadZeroAndSoundAndPaletteChangeNothing) {
  for (int port : {0, 0x300, 0x301, 0x3FF}) {
    WriteConverterPort(d, port, 0xA5);
    // A written value is not echoed: reading any of these ports after writing 0xA5 gives 0.
    EXPECT_EQ(ReadConverterPort(d, port), 0) << port;
  }
  // copy() makes a deep copy, so the comparison at the end is with the pixels as they were before
  // the calls.
  const QImage before = host.surface().copy();
  const DeviceState st = d.st;
  Tone(d, 2000);
  SetPaletteEntry(d, 3, 5);
  PaletteRecord pal;
  GetPalette(d, pal);
  SetCharScale(d, 1, 2, 3, 4);
  // A proper triangle, large enough that any filling or outline would show up in the surface
  // comparison.
  PolygonPoint pts[3] = {{0, 0}, {50, 0}, {0, 50}};
  FillPolygon(d, 3, pts);
  CloseGraphics(d);
  EXPECT_TRUE(host.surface() == before);
  EXPECT_EQ(d.st.drawColor, st.drawColor);
  EXPECT_EQ(d.st.fillStyle, st.fillStyle);
}

TEST(AttachDevice, AppliesTheWindowCreationState) {
  ScriptedHost host(64, 48);
  Device d;
  // These values are put in beforehand to show that attaching overwrites whatever state the device
  // already had, and does not merely fill in defaults.
  d.st.drawColor = 0x123456;
  d.st.writeMode = 3;
  AttachDevice(d, host);
  // Attaching also connects the host to this device's input, so the device has to outlive its use
  // by the host.
  EXPECT_EQ(host.input(), &d.input);
  EXPECT_EQ(d.st.drawColor, 0x000000u);
  EXPECT_EQ(d.st.backColor, 0xFFFFFFu);
  EXPECT_EQ(d.st.writeMode, 0);
  EXPECT_EQ(d.st.thickness, 1);
  const TextSettings t = GetTextSettings(d);
  EXPECT_EQ(t.font, 1);
  EXPECT_EQ(t.direction, 0);
  EXPECT_EQ(t.size, 11);
  int p, c;
  GetFillSettings(d, p, c);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(c, 15);
}

// Each primitive hands the host the box it painted, so that a window repaints that box only: the
// box holds every pixel painted and little more.
TEST(ChangedBoxes, EachPrimitiveHandsOverItsOwnBox) {
  // Records each box reported through surfaceChanged(). The boxes are in surface coordinates, not
  // relative to the viewport.
  struct BoxHost : NullHost {
    BoxHost() : NullHost(1024, 768) {}
    void surfaceChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
      boxes.push_back({x1, y1, x2, y2});
    }
    std::vector<std::array<int32_t, 4>> boxes;
  } host;
  Device d;
  AttachDevice(d, host);
  InitScreen(d);
  // The viewport starts away from 0,0, so a box without the offset would be noticed: the line from
  // 10,10 to 60,30 must be reported around 110,60 to 160,80. The circle at 200,100 with radius 30
  // has its centre at 300,150 and spans 270 to 330 and 120 to 180.
  SetViewPort(d, 100, 50, 600, 400, true);
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::array<int32_t, 4> painted;  // x1, y1, x2, y2 (exclusive) of what the primitive paints
    int32_t slack;                   // how far the box may reach beyond
  } const cases[] = {
      {"line", [&] { DrawLine(d, 10, 10, 60, 30); }, {110, 60, 160, 80}, 2},
      {"rectangle", [&] { DrawRectangle(d, 0, 0, 40, 20); }, {100, 50, 140, 70}, 2},
      {"bar", [&] { FillBar(d, 5, 5, 25, 15); }, {105, 55, 125, 65}, 2},
      {"circle", [&] { DrawCircle(d, 200, 100, 30); }, {270, 120, 330, 180}, 2},
      {"inversion", [&] { Invert_Range(d, 0, 0, 10, 10); }, {100, 50, 110, 60}, 1},
      {"text", [&] { OutTextXY(d, 20, 40, "Zeit"); }, {121, 80, 130, 88}, 60},
      {"viewport", [&] { ClearViewPort(d); }, {100, 50, 600, 400}, 2},
      {"screen", [&] { ClearScreen(d); }, {0, 0, 1024, 768}, 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case, which also drops what InitScreen reported before the loop.
    host.boxes.clear();
    c.draw();
    // Exactly one box per primitive; the check is fatal because element 0 is read next.
    ASSERT_EQ(host.boxes.size(), 1u) << c.name;
    const auto& b = host.boxes[0];
    // The first four checks demand that the box contains the painted area, the other four that it
    // reaches at most slack pixels further. For the line, the left edge may thus lie at 108 to 110
    // and the right edge at 160 to 162; for the full screen, with slack 0, the box must match
    // exactly.
    EXPECT_LE(b[0], c.painted[0]) << c.name;
    EXPECT_LE(b[1], c.painted[1]) << c.name;
    EXPECT_GE(b[2], c.painted[2]) << c.name;
    EXPECT_GE(b[3], c.painted[3]) << c.name;
    EXPECT_GE(b[0], c.painted[0] - c.slack) << c.name;
    EXPECT_GE(b[1], c.painted[1] - c.slack) << c.name;
    EXPECT_LE(b[2], c.painted[2] + c.slack) << c.name;
    EXPECT_LE(b[3], c.painted[3] + c.slack) << c.name;
  }
}

}  // namespace
}  // namespace tavo
