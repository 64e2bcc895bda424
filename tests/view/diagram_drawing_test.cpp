#include "view/diagram_drawing.h"

#include "support/shell_fixture.h"
#include "diagram/diagram_model.h"

namespace tavo {
namespace {

// On 1024 x 768: AreaLeft 103, AreaTop 21, cell 127 x 85, gaps 68 and 63, pitch 195 x 148.
// Cell (1, 1) covers the screen box x 171..297, y 84..168.
struct DrawingTest : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    const DiagramGeometry& g = app->geometry;
    SetViewPort(app->dev, g.AreaLeft, g.AreaTop, g.AreaRight, g.AreaBottom, true);
    SetLineStyle(app->dev, 0, 0, 3);
  }
  Rgb px(int x, int y) { return GetPixel(app->dev, x, y); }
  void place(int col, int row, int kind, bool mirrored = false) {
    ElementCell& e = Element(app->diagram, col, row);
    e.kind = static_cast<uint8_t>(kind);
    e.sumRight = mirrored;
  }
  int countColour(Rgb colour) {
    int n = 0;
    QImage img = screen();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == colour) ++n;
    return n;
  }
  bool anyBlackNear(int x, int y, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (px(x + dx, y + dy) == 0) return true;
    return false;
  }
};

constexpr int kOutY = 127;  // the signal line of row 1: 84 + round(84 * 31 / 60)

TEST_F(DrawingTest, BlockFrameNormalAndMirrored) {
  struct Case {
    bool mirrored;
    int boxLeft, boxRight;    // frame box edges
    int outX, noOutX;         // a pixel on the output line and one where the other side's would be
    int circleX;              // centre of the summation circle
  } cases[] = {{false, 213, 276, 290, 180, 181}, {true, 192, 255, 180, 290, 286}};
  for (const Case& c : cases) {
    ClearScreen(app->dev);
    place(1, 1, KindP, c.mirrored);
    DrawBlock(*app, 1, 1, KindP);
    SCOPED_TRACE(c.mirrored ? "mirrored" : "normal");
    EXPECT_EQ(px(c.boxLeft, 120), 0u);
    EXPECT_EQ(px(c.boxRight, 120), 0u);
    EXPECT_EQ(px(c.boxLeft + 5, 98), 0u);  // top edge
    EXPECT_EQ(px(c.outX, kOutY), 0u);
    EXPECT_EQ(px(c.noOutX, kOutY), 0xFFFFFFu);
    EXPECT_TRUE(anyBlackNear(c.circleX, 126 - 10));  // top of the circle, radius 10
    EXPECT_EQ(px(c.circleX, 126), 0xFFFFFFu);        // its inside is empty
  }
}

TEST_F(DrawingTest, KindSixHasNoBoxAndKindNineNoOutputLine) {
  place(1, 1, KindPNoGuard);
  DrawBlock(*app, 1, 1, KindPNoGuard);
  EXPECT_EQ(px(213, 120), 0xFFFFFFu);  // no box
  EXPECT_EQ(px(240, kOutY), 0u);       // one line from 1/6 to the right edge
  EXPECT_EQ(px(295, kOutY), 0u);
  ClearScreen(app->dev);
  place(1, 1, KindDA);
  DrawBlock(*app, 1, 1, KindDA);
  EXPECT_EQ(px(213, 120), 0u);
  EXPECT_EQ(px(290, kOutY), 0xFFFFFFu);
  EXPECT_EQ(px(200, kOutY), 0u);  // the input line stays
}

TEST_F(DrawingTest, MarkedBlockIsSilverUnlessNumbered) {
  place(1, 1, KindPT1);
  Element(app->diagram, 1, 1).marked = 1;
  DrawBlock(*app, 1, 1, KindPT1);
  EXPECT_EQ(px(213, 120), 0xC0C0C0u);
  EXPECT_EQ(GetDrawColor(app->dev), 0);  // the pen is given back
  ElementCell& e = Element(app->diagram, 1, 1);
  e.BlockNo = 1;
  e.frameColor = 12;
  e.frameThickness = 1;
  DrawBlock(*app, 1, 1, KindPT1);
  EXPECT_EQ(px(213, 120), 0xFF0000u);
}

TEST_F(DrawingTest, FrameOnlyCodeErasesTheCell) {
  place(1, 1, KindPT1);
  DrawBlock(*app, 1, 1, KindPT1);
  const int symbolPixels = countColour(0);
  DrawBlock(*app, 1, 1, kFrameOnlyCode);
  EXPECT_LT(countColour(0), symbolPixels);
  EXPECT_EQ(px(213, 120), 0u);  // the frame is drawn again
  EXPECT_EQ(px(290, kOutY), 0u);
}

TEST_F(DrawingTest, SourceSitsInTheGapBesideTheSummationPoint) {
  place(1, 1, KindP);
  Signal(app->diagram, 1, 1).kind = SignalStep;
  DrawSource(*app, 1, 1, SignalStep);
  // Gap box x 103..170: its rectangle from 0.25 to 0.75 and the lead from 0.75 to the cell.
  EXPECT_EQ(px(103 + 17, 110), 0u);
  EXPECT_EQ(px(165, 84 + 42), 0u);
  ClearScreen(app->dev);
  place(1, 1, KindP, true);
  DrawSource(*app, 1, 1, SignalStep);
  EXPECT_EQ(px(103 + 195 + 17, 110), 0u);  // the gap right of the cell
  EXPECT_EQ(px(103 + 17, 110), 0xFFFFFFu);
}

struct ConnectionTest : DrawingTest {
  void SetUp() override {
    DrawingTest::SetUp();
    place(1, 1, KindP);
    place(2, 1, KindP);
    app->diagram.ConnectionCount = 1;
    Connection& c = app->diagram.connections[1];
    c = Connection{};
    c.fromCol = 1, c.fromRow = 1, c.toCol = 2, c.toRow = 1;
    SetLineStyle(app->dev, 0, 0, 1);
  }
  Connection& c() { return app->diagram.connections[1]; }
  // Gaps in the run of pixels on y from x1 to x2.
  int whiteRuns(int x1, int x2, int y) {
    int n = 0;
    for (int x = x1; x < x2; ++x) n += px(x, y) == 0xFFFFFFu;
    return n;
  }
};

TEST_F(ConnectionTest, DirectConnectionRunsFromOutputToTheTargetsLeftEdgeDottedForMinus) {
  DrawConnection(*app, 1);
  // Output point x 298, target's left edge 103 + 2 * 195 - 127 = 366.
  EXPECT_EQ(whiteRuns(298, 366, kOutY), 0);
  EXPECT_EQ(px(370, kOutY), 0xFFFFFFu);
  ClearScreen(app->dev);
  c().sign = -1;
  DrawConnection(*app, 1);
  EXPECT_GT(whiteRuns(298, 366, kOutY), 10);
  EXPECT_GT(366 - 298 - whiteRuns(298, 366, kOutY), 10);
}

TEST_F(ConnectionTest, MinusConnectionWithCornersHasOnlyItsLastSegmentDotted) {
  // Down from the output point into the gap below row 1, then up to the target's circle.
  c().sign = -1;
  c().corners[0] = CornerPoint{2, 2, 10, 20};  // x 103 + 195 + 19.5 -> 318, y 21 + 148 + 29.6 -> 199
  DrawConnection(*app, 1);
  int blackOnFirst = 0;
  for (int i = 0; i <= 10; ++i) {
    int x = 298 + (318 - 298) * i / 10, y = kOutY + (199 - kOutY) * i / 10;
    blackOnFirst += anyBlackNear(x, y);
  }
  EXPECT_EQ(blackOnFirst, 11);
  // The last segment towards the circle centre (377, 127) is dotted: gaps along it.
  int gaps = 0;
  for (int i = 1; i < 20; ++i) {
    int x = 318 + (370 - 318) * i / 20, y = 199 + (133 - 199) * i / 20;
    gaps += !anyBlackNear(x, y, 0);
  }
  EXPECT_GT(gaps, 3);
}

TEST_F(ConnectionTest, HitTestToleranceIsAHundredthOfTheWidth) {
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{330, kOutY, true}, {330, kOutY + 9, true}, {330, kOutY - 9, true},
               {330, kOutY + 10, false}, {330, kOutY + 14, false}, {290, kOutY, false}, {372, kOutY, true}};
  for (const Case& k : cases) EXPECT_EQ(HitConnection(*app, 1, k.x, k.y), k.hit) << k.x << "," << k.y;
  EXPECT_FALSE(HitConnection(*app, 2, 330, kOutY));  // beyond ConnectionCount
}

TEST_F(ConnectionTest, DiagonalSegmentHitWithinDistance) {
  c().corners[0] = CornerPoint{2, 3, 10, 10};  // (318, 21 + 296 + 14.8 -> 332)
  // Points near the diagonal from (298, 127) to (318, 332), measured perpendicular to it.
  EXPECT_TRUE(HitConnection(*app, 1, 308, 229));
  EXPECT_TRUE(HitConnection(*app, 1, 316, 229));
  EXPECT_FALSE(HitConnection(*app, 1, 322, 229));
}

TEST_F(ConnectionTest, ZeroLengthSegmentIsAPointNotAFault) {
  c().corners[0] = CornerPoint{2, 1, 0, 72};  // exactly on the output point (298, 127)
  c().corners[0].xPercent = 0;
  EXPECT_TRUE(HitConnection(*app, 1, 300, 127));
  EXPECT_FALSE(HitConnection(*app, 1, 298, 160));
}

TEST_F(ConnectionTest, MarkToggleDrawsSilverAndUnmarkLeavesTheNormalLine) {
  DrawConnection(*app, 1);
  const int normal = countColour(0);
  SetViewPort(app->dev, 0, 0, maxX(), maxY(), false);
  ASSERT_TRUE(ToggleConnectionMark(*app, 330, kOutY + 3));
  EXPECT_TRUE(c().marked);
  EXPECT_EQ(px(330, kOutY), 0xC0C0C0u);
  EXPECT_EQ(px(330, kOutY + 1), 0xC0C0C0u);  // thick
  ASSERT_TRUE(ToggleConnectionMark(*app, 330, kOutY));
  EXPECT_FALSE(c().marked);
  EXPECT_EQ(countColour(0xC0C0C0), 0);
  EXPECT_EQ(countColour(0), normal);
  EXPECT_EQ(GetViewSettings(app->dev).x1, 0);  // the viewport is given back
  EXPECT_FALSE(ToggleConnectionMark(*app, 600, 600));
}

TEST_F(DrawingTest, PalettePagesShowTheirSymbolsAndTitle) {
  SetViewPort(app->dev, 0, 0, maxX(), maxY(), false);
  SetLineStyle(app->dev, 0, 0, 1);
  const int32_t s = maxX() / 20, h = app->shell.PaletteRow, top = app->geometry.AreaTop;
  auto blackIn = [&](int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += px(x, y) == 0;
    return n;
  };
  // Row 4 right: sample-and-hold on page 1, backlash right on page 3, nothing on page 2.
  const int rowTop = top + 3 * h;
  int counts[4] = {};
  const int pages[3] = {1, 3, 2};
  for (int i = 0; i < 3; ++i) {
    ClearScreen(app->dev);
    app->shell.PalettePage = pages[i];
    DrawPalette(*app);
    counts[i] = blackIn(s + 2, rowTop + 2, 2 * s - 2, rowTop + h - 2);
  }
  EXPECT_GT(counts[0], 20);
  EXPECT_GT(counts[1], 20);
  EXPECT_EQ(counts[2], 0);
  // The summation-side button follows DefaultSumRight: the circle on the left or on the right.
  app->shell.PalettePage = 1;
  app->diagram.DefaultSumRight = 0;
  DrawSumSideButton(*app);
  const int32_t boxTop = top + 5 * h + NearestPixel(0.2 * h), boxHeight = NearestPixel(0.6 * h);
  const int cy = boxTop + NearestPixel((boxHeight - 1) * 0.5);
  const int leftCircle = blackIn(1, cy - 4, s / 6, cy - 1);
  app->diagram.DefaultSumRight = 1;
  DrawSumSideButton(*app);
  EXPECT_GT(leftCircle, 0);
  EXPECT_EQ(blackIn(1, cy - 4, s / 6, cy - 1), 0);
  EXPECT_GT(blackIn(s - s / 6, cy - 4, s - 2, cy - 1), 0);
}

}  // namespace
}  // namespace tavo
