/*
 * Checks how the outputs to plot are picked before a run: which zone, swatch or button a screen
 * point falls on, and what a session of clicks leaves in the diagram and the run. The geometry
 * tests call the hit functions directly. The others queue clicks on the scripted host first and
 * then call choose(), which begins a run and lets ChooseOutputs consume the queue. Results are
 * read from the element cells, from the run's OutputChosen flags and from screen pixels.
 */
#include "screens/output_choice.h"
#include "view/choice_strip.h"

#include <gtest/gtest.h>

#include "diagram/dwk_file.h"
#include "support/screens_fixture.h"
#include "simulation/simulation_driver.h"
#include "ui/run_messages.h"

namespace tavo {
namespace {

struct OutputChoiceTest : TwoBlocksRun {
  // Clicks must be queued before this call, with the one that ends the choice last. The check on
  // BeginRun is EXPECT because a gtest ASSERT needs a function returning void, so ChooseOutputs
  // still runs after a failed start.
  OutputChoice choose() {
    EXPECT_EQ(BeginRun(*app), RunStart::Ready);
    return ChooseOutputs(*app);
  }
  // The flags are indexed by block number, not by cell, so the cell is looked up first. Valid only
  // while a run exists, that is after choose() and before FinishRun.
  uint8_t chosen(int col, int row) { return app->sim.run->OutputChosen[Element(g(), col, row).BlockNo]; }
};

TEST_F(OutputChoiceTest, ZonesFollowThePaletteGeometry) {
  // 1024 x 768: AreaLeft 103, AreaTop 21, T 25, PaletteRow 62, PaletteHalf 51.
  const int32_t t = PaletteTop(*app), h = app->shell.PaletteRow;
  // The literal offsets in the table below, such as 8 * 31 and 553, hold only for this screen
  // size, so a different layout stops the test here.
  ASSERT_EQ(app->geometry.AreaLeft, 103);
  ASSERT_EQ(h, 62);
  struct Case {
    int32_t x, y;
    ChoiceZone zone;
  } cases[] = {
      {500, 10, ZoneStrip},
      {10, 10, ZoneStrip},
      {500, t, ZoneDiagram},
      {500, t - 1, ZoneNone},  // the gap between strip and diagram area
      {10, t, ZoneNone},       // the colour palette starts below T
      {10, t + 1, ZoneColours},
      {10, t + 8 * 31, ZoneColours},
      {10, t + 8 * 31 + 1, ZoneNone},
      {10, t + 7 * h, ZoneLineStyles},
      {10, t + 553, ZoneLineStyles},  // rnd(8.925 * 62) = 553
      {10, t + 554, ZoneBelowPalette},
      {app->geometry.AreaRight + 1, 300, ZoneNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ChoiceZoneAt(*app, c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST_F(OutputChoiceTest, SlotsColumnsAndButtons) {
  const int32_t t = PaletteTop(*app);
  struct Case {
    int32_t x, y;
    int slot, column;
  } cases[] = {{1, t + 1, 1, 1}, {51, t + 30, 1, 1}, {52, t + 31, 2, 2}, {102, t + 4 * 31 + 5, 5, 2}, {20, t + 7 * 62, 15, 1}};
  // Slots are 31 pixels high, half a palette row, and count from 1: t + 129 gives 129 / 31 = 4,
  // hence slot 5. The column changes between x = 51 and x = 52.
  for (const Case& c : cases) {
    PaletteSlot s = PaletteSlotAt(*app, c.x, c.y);
    EXPECT_EQ(s.slot, c.slot) << c.x << "," << c.y;
    EXPECT_EQ(s.column, c.column) << c.x << "," << c.y;
  }
  const int32_t mx = MaxX(app->dev);
  EXPECT_EQ(StripButtonAt(*app, mx - 88), StripButton::Draw);
  EXPECT_EQ(StripButtonAt(*app, mx - 89), StripButton::Cancel);
  EXPECT_EQ(StripButtonAt(*app, mx - 168), StripButton::Cancel);
  EXPECT_EQ(StripButtonAt(*app, mx - 169), StripButton::None);
}

TEST_F(OutputChoiceTest, SwatchOfSlotFiveRightHalfChoosesColourTen) {
  clickSwatch(1, 1);  // colour 1 first, so that 10 is not simply the start colour
  clickSwatch(5, 2);
  clickCell(2, 1);
  clickDraw();
  OutputChoice r = choose();
  EXPECT_TRUE(r.anyChosen);
  EXPECT_FALSE(r.cancelled);
  const ElementCell& c = Element(g(), 2, 1);
  // Two colours share a slot, so slot 5, right half, is (5 - 1) * 2 + 2 = 10.
  EXPECT_EQ(c.plotColor, 10);
  EXPECT_EQ(c.plotThickness, 3);
  EXPECT_EQ(c.frameColor, 10);
  EXPECT_EQ(chosen(2, 1), 1);
  EXPECT_EQ(chosen(1, 1), 0);
}

TEST_F(OutputChoiceTest, LastSwatchIsColourSixteenDrawnBlackAndKeptByTheFile) {
  clickSwatch(8, 2);
  clickLineStyle(3);
  clickCell(1, 1);
  clickDraw();
  choose();
  const ElementCell& c = Element(g(), 1, 1);
  EXPECT_EQ(c.plotColor, 16);
  EXPECT_EQ(c.plotLineStyle, 3);
  // The bar of the current colour, which the palette leaves on the screen, is black.
  const int32_t h = app->shell.PaletteRow, top = app->geometry.AreaTop;
  // 5.75 * 62 = 356.5 is cut to 356, so the pixel read is at y = 21 + 356 = 377. The mask drops
  // the alpha byte.
  EXPECT_EQ(screen().pixel(10, top + static_cast<int>(5.75 * h)) & 0xFFFFFF, 0x000000u);
  // The diagram file keeps the choice.
  std::string bytes;
  WriteDiagram(g(), bytes);
  Diagram back;
  ResetDiagram(back);
  DwkReadResult read;
  ParseDiagram(bytes, back, read);
  EXPECT_TRUE(read.clean());
  const ElementCell& b = Element(back, 1, 1);
  EXPECT_EQ(b.plotSelected, 1);
  EXPECT_EQ(b.plotColor, 16);
  EXPECT_EQ(b.plotLineStyle, 3);
  EXPECT_EQ(b.plotThickness, 3);
}

TEST_F(OutputChoiceTest, ClickingAChosenBlockAgainDeselectsIt) {
  clickCell(2, 1);
  // The second click also resets the plot attributes: line style 0, thickness 1 and the current
  // drawing colour.
  clickCell(2, 1);
  clickDraw();
  OutputChoice r = choose();
  EXPECT_FALSE(r.anyChosen);
  const ElementCell& c = Element(g(), 2, 1);
  EXPECT_EQ(c.plotSelected, 0);
  EXPECT_EQ(c.plotLineStyle, 0);
  EXPECT_EQ(c.plotThickness, 1);
  EXPECT_EQ(c.plotColor, app->shell.drawColorIndex);
  EXPECT_EQ(chosen(2, 1), 0);
}

TEST_F(OutputChoiceTest, EarlierChoiceIsOfferedAgainWithItsFrame) {
  // Line style 2 and colour 12 are stored beforehand and no cell is clicked, so the frame values
  // checked below can come only from the stored choice.
  markChosen(1, 1, 2, 12);
  clickDraw();
  OutputChoice r = choose();
  EXPECT_TRUE(r.anyChosen);
  EXPECT_EQ(chosen(1, 1), 1);
  const ElementCell& c = Element(g(), 1, 1);
  EXPECT_EQ(c.frameLineStyle, 2);
  EXPECT_EQ(c.frameThickness, 3);
  EXPECT_EQ(c.frameColor, 12);
}

TEST_F(OutputChoiceTest, AMarkOnACellWithoutABlockIsNoChoice) {
  markChosen(5, 5);  // left over from a block that was deleted
  clickDraw();
  EXPECT_FALSE(choose().anyChosen);
}

TEST_F(OutputChoiceTest, StripEndsTheChoiceCancellingOnlyOnAbbruch) {
  struct Case {
    // With MaxX 1023 these are x = 903 on Cancel, x = 983 on Draw and x = 300 on neither button,
    // which still ends the choice without cancelling it.
    int32_t x;
    bool cancelled;
  } cases[] = {{MaxX(app->dev) - 120, true}, {MaxX(app->dev) - 40, false}, {300, false}};
  for (const Case& c : cases) {
    click(c.x, 10);
    OutputChoice r = choose();
    EXPECT_EQ(r.cancelled, c.cancelled) << c.x;
    // Each pass begins a new run in choose(), so the previous one is ended here first.
    ClearRunNumbers(*app);
    FinishRun(*app);
  }
}

TEST_F(OutputChoiceTest, StripAndPaletteAreGoneAfterwardsAndTheStripComesBack) {
  const QImage strip = screen().copy(0, 0, MaxX(app->dev) + 1, app->geometry.AreaTop);
  QImage during;
  // The callback is queued ahead of the Draw click, so it copies the strip while the choice is
  // still open.
  host.idle(5).call([&] { during = screen().copy(0, 0, MaxX(app->dev) + 1, app->geometry.AreaTop); });
  clickDraw();
  choose();
  EXPECT_NE(during, strip);
  // The pointer crosses the strip; compare away from it.
  const QImage after = screen().copy(0, 0, MaxX(app->dev) + 1, app->geometry.AreaTop);
  // The column and the row through the pointer's position are left out below; of the other columns
  // every seventh is compared.
  const int32_t px = app->shell.pointerDrawnX, py = app->shell.pointerDrawnY;
  for (int x = 0; x < strip.width(); x += 7) {
    if (x == px) continue;
    for (int y = 0; y < strip.height(); ++y) {
      if (y != py) {
        ASSERT_EQ(after.pixel(x, y), strip.pixel(x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST_F(OutputChoiceTest, StripTextsCaptionsAndTheMarkedSwatchAreVisible) {
  QImage during;
  clickSwatch(5, 2);
  host.idle(20).call([&] { during = screen(); });
  clickDraw();
  choose();
  // A region shows writing when it holds both black and white pixels.
  auto readable = [&](int x1, int y1, int x2, int y2) {
    bool black = false, white = false;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const QRgb p = during.pixel(x, y) & 0xFFFFFF;
        black = black || p == 0x000000;
        white = white || p == 0xFFFFFF;
      }
    return black && white;
  };
  const int32_t mx = MaxX(app->dev), h = app->shell.PaletteRow, top = app->geometry.AreaTop;
  EXPECT_TRUE(readable(mx - 80, 2, mx - 5, 19));     // "Zeichnen"
  EXPECT_TRUE(readable(mx - 160, 2, mx - 95, 19));   // "Abbruch"
  // With a row of 62 this covers y = 21 + 279 = 300 up to, but not including, 21 + 316 = 337.
  EXPECT_TRUE(readable(2, top + NearestPixel(4.5 * h), 90, top + NearestPixel(5.1 * h)));  // "Gewählte"
  // The clicked swatch is hatched: its colour with the background between the lines.
  bool lime = false, white = false;
  // The bounds stay a little inside the right half of slot 5, x = 53 to 100, so that the white
  // found comes from the hatching and not from the swatch's surroundings.
  for (int32_t y = SlotEdge(*app, 5); y < SlotEdge(*app, 6) - 2; ++y)
    for (int32_t x = app->shell.PaletteHalf + 2; x < 2 * app->shell.PaletteHalf - 1; ++x) {
      lime = lime || (during.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
      white = white || (during.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    }
  EXPECT_TRUE(lime && white);
}

}  // namespace
}  // namespace tavo
