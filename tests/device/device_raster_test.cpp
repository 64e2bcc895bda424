// Pixel rules of the raster primitives: exclusive corners, lines without their end pixel, pen
// styles, thickness, fill hatches, write modes, clipping and circles.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <set>
#include <string>

#include "device/screen_device.h"
#include "support/device_fixture.h"
#include "support/scripted_host.h"

namespace tavo {
namespace {

// Draws with the device's primitives on a small surface and reads the pixels back to pin down
// which ones are painted. Single pixels fix the edges and colours, while a count over the whole
// surface catches anything painted elsewhere. Pen, fill, write mode and viewport are state kept in
// the device between calls, so the order of the setters matters. InitScreen wipes the picture
// between cases but keeps the line style, and some tests rely on that.
constexpr Rgb kWhite = 0xFFFFFF, kBlack = 0x000000;

// The surface is 160 by 120 pixels. The helpers and many expectations have these numbers written
// out, so another size must be carried into them.
class RasterTest : public DeviceFixture<160, 120> {
 protected:
  // '#' for every pixel that is not white, over n pixels from (x, y) in steps of (sx, sy).
  std::string Run(int x, int y, int n, int sx = 1, int sy = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Px(x + sx * i, y + sy * i) == kWhite ? '.' : '#';
    return s;
  }
  // Scans the whole surface, so a stray pixel far from the checked places still makes a test fail.
  int CountNotWhite() {
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) n += Px(x, y) != kWhite;
    return n;
  }
  // A colourful background, so that xor and raster operations have something to work on.
  void PaintBackground() {
    // Eight bars of 20 columns fill the width of 160. As the second corner is exclusive, bar 0
    // covers columns 0 to 19 and bar 1 starts at 20, without gap or overlap.
    for (int i = 0; i < 8; ++i) {
      SetFillStyle(d, 1, 1 + i);
      FillBar(d, i * 20, 0, i * 20 + 20, 120);
    }
    // Later rectangles and circles must leave their interior alone: fills ignore the write mode,
    // so a solid one would wipe out the background that the xor test wants back.
    SetFillStyle(d, 0, 0);
  }
};

TEST_F(RasterTest, BarExcludesItsSecondCorner) {
  SetFillStyle(d, 1, 12);
  FillBar(d, 10, 20, 30, 25);
  EXPECT_EQ(Px(10, 20), 0xFF0000u);
  EXPECT_EQ(Px(29, 24), 0xFF0000u);
  EXPECT_EQ(Px(30, 24), kWhite);
  EXPECT_EQ(Px(29, 25), kWhite);
  EXPECT_EQ(Px(9, 20), kWhite);
  EXPECT_EQ(Px(10, 19), kWhite);
  EXPECT_EQ(CountNotWhite(), 20 * 5);
}

TEST_F(RasterTest, BarCornersMayComeInAnyOrder) {
  SetFillStyle(d, 1, 12);
  // The same bar with its corners swapped: the larger coordinates are the ones left out, whichever
  // corner is named first.
  FillBar(d, 30, 25, 10, 20);
  EXPECT_EQ(Px(10, 20), 0xFF0000u);
  EXPECT_EQ(Px(30, 25), kWhite);
  EXPECT_EQ(CountNotWhite(), 20 * 5);
}

TEST_F(RasterTest, RectangleOutlineInDrawColourAroundFilledInterior) {
  SetDrawColor(d, 1);
  SetFillStyle(d, 1, 4);
  DrawRectangle(d, 10, 10, 20, 16);
  // Ten painted pixels, columns 10 to 19, then column 20 free.
  EXPECT_EQ(Run(10, 10, 11), "##########.");
  for (int x = 10; x < 20; ++x) {
    EXPECT_EQ(Px(x, 10), 0x0000FFu) << x;
    EXPECT_EQ(Px(x, 15), 0x0000FFu) << x;
  }
  for (int y = 10; y < 16; ++y) {
    EXPECT_EQ(Px(10, y), 0x0000FFu) << y;
    EXPECT_EQ(Px(19, y), 0x0000FFu) << y;
  }
  EXPECT_EQ(Px(20, 12), kWhite);
  EXPECT_EQ(Px(12, 16), kWhite);
  // The interior lies one pixel inside the outline: columns 11 to 18 and rows 11 to 14, in fill
  // colour 4.
  for (int y = 11; y < 15; ++y)
    for (int x = 11; x < 19; ++x) EXPECT_EQ(Px(x, y), 0x800080u) << x << "," << y;
}

TEST_F(RasterTest, LineLeavesOutItsEndPixel) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{10, 10, 20, 10}, {20, 10, 10, 10}, {10, 10, 10, 20}, {10, 20, 10, 10},
               {10, 10, 20, 20}, {20, 20, 10, 10}, {10, 10, 40, 17}, {40, 17, 10, 10},
               {10, 10, 13, 60}};
  for (const Case& c : cases) {
    InitScreen(d);
    DrawLine(d, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Px(c.x1, c.y1), kBlack) << c.x1 << "," << c.y1 << " start";
    EXPECT_EQ(Px(c.x2, c.y2), kWhite) << c.x2 << "," << c.y2 << " end";
    // One pixel per step along the longer axis, with the end left out: from (10,10) to (40,17)
    // that is max(30, 7) = 30.
    EXPECT_EQ(CountNotWhite(), std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
    // The position moves to the end point although that pixel stays unpainted, so a following
    // LineTo starts there and paints it.
    EXPECT_EQ(d.st.curX, c.x2);
    EXPECT_EQ(d.st.curY, c.y2);
  }
}

TEST_F(RasterTest, LinePixelsFollowTheIdealLine) {
  DrawLine(d, 0, 0, 50, 13);
  for (int x = 0; x < 50; ++x) {
    int found = 0, at = -1;
    for (int y = 0; y < 20; ++y)
      if (Px(x, y) != kWhite) ++found, at = y;
    ASSERT_EQ(found, 1) << "column " << x;
    // Half a pixel is allowed inclusively because of ties: at x = 25 the ideal height is 6.5, and
    // both row 6 and row 7 are right.
    EXPECT_LE(std::fabs(at - x * 13.0 / 50.0), 0.5) << "column " << x;
  }
}

TEST_F(RasterTest, PolylineJointsArePaintedOnceInXorMode) {
  SetWriteMode(d, 1);
  SetDrawColor(d, 15);  // white xor white gives black
  MoveTo(d, 10, 10);
  LineTo(d, 30, 10);
  LineTo(d, 30, 30);
  LineTo(d, 10, 30);
  LineTo(d, 10, 10);
  for (auto [x, y] : {std::pair{10, 10}, {30, 10}, {30, 30}, {10, 30}, {20, 10}, {30, 20}})
    EXPECT_EQ(Px(x, y), kBlack) << x << "," << y;
  // Four sides of 20 pixels, each with its start corner and without its end. A corner painted
  // twice would xor back to white and lower the count.
  EXPECT_EQ(CountNotWhite(), 80);
}

TEST_F(RasterTest, XorTwiceRestoresTheSurface) {
  PaintBackground();
  // copy() gives the image pixels of its own, so later drawing cannot alter the reference.
  const QImage before = host.surface().copy();
  SetWriteMode(d, 1);
  SetDrawColor(d, 14);
  for (int pass = 0; pass < 2; ++pass) {
    DrawLine(d, 3, 7, 150, 101);
    DrawRectangle(d, 20, 20, 90, 70);
    DrawCircle(d, 80, 60, 25);
    SetLineStyle(d, 3, 0, 2);
    DrawLine(d, 5, 100, 155, 90);
    // Back to the thin solid line, or the second pass would draw its first shapes in another style
    // than the first pass and they would not cancel.
    SetLineStyle(d, 0, 0, 1);
  }
  EXPECT_TRUE(host.surface() == before);
}

TEST_F(RasterTest, WriteModesCombinePenAndSurface) {
  const Rgb surface = 0x808080, pen = 0xFF0000;
  // The results bit by bit: 0 is the pen, 1 is pen xor surface (FF xor 80 = 7F in red), 2 is
  // surface or inverted pen, 3 is surface and inverted pen, 4 is the inverted surface whatever the
  // pen.
  struct Case {
    int mode;
    Rgb result;
  } cases[] = {{0, 0xFF0000}, {1, 0x7F8080}, {2, 0x80FFFF}, {3, 0x008080}, {4, 0x7F7F7F}};
  for (const Case& c : cases) {
    SetWriteMode(d, 0);
    // The previous case changed pixel (5,5), so the grey ground is laid again before each mode.
    SetFillStyle(d, 1, 8);
    FillBar(d, 0, 0, 10, 10);
    SetDrawColor(d, 12);
    ASSERT_EQ(ColorOf(12), pen);
    ASSERT_EQ(Px(5, 5), surface);
    SetWriteMode(d, c.mode);
    // With the end pixel left out, this line is exactly one pixel long.
    DrawLine(d, 5, 5, 6, 5);
    EXPECT_EQ(Px(5, 5), c.result) << "mode " << c.mode;
    EXPECT_EQ(Px(6, 5), surface) << "mode " << c.mode;
    SetWriteMode(d, 9);  // unknown modes keep the last one
    EXPECT_EQ(d.st.writeMode, c.mode);
  }
}

TEST_F(RasterTest, FillsIgnoreTheWriteMode) {
  SetWriteMode(d, 1);
  SetFillStyle(d, 1, 12);
  // Painted twice on purpose: under xor the second bar would cancel the first and leave white.
  FillBar(d, 0, 0, 10, 10);
  FillBar(d, 0, 0, 10, 10);
  EXPECT_EQ(Px(5, 5), 0xFF0000u);
}

TEST_F(RasterTest, LineStylesHaveTheirPatterns) {
  // The patterns are built from units of three pixels. Style 1 repeats after 6 pixels and styles 2
  // to 4 after 24, so a run of 48 shows at least two full periods.
  struct Case {
    int style;
    const char* run;
  } cases[] = {
      {0, "################################################"},
      {1, "###...###...###...###...###...###...###...###..."},
      {2, "#########......###......#########......###......"},
      {3, "##################......##################......"},
      {4, "#########...###...###...#########...###...###..."},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    InitScreen(d);
    SetLineStyle(d, c.style, 0, 1);
    DrawLine(d, 0, 5, 48, 5);
    const std::string got = Run(0, 5, 48);
    EXPECT_EQ(got, c.run) << "style " << c.style;
    seen.insert(got);
    // The pattern follows the line in every direction.
    InitScreen(d);
    // The style is not set again: it has to survive InitScreen.
    DrawLine(d, 7, 0, 7, 48);
    EXPECT_EQ(Run(7, 0, 48, 0, 1), c.run) << "vertical style " << c.style;
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(RasterTest, ThickLinesGetASecondLineBelowOrRight) {
  // A width of 3 still gives two lines, not three: 90 columns times 2 in the count below.
  SetLineStyle(d, 0, 0, 3);
  DrawLine(d, 10, 10, 100, 12);
  EXPECT_EQ(Px(10, 10), kBlack);
  EXPECT_EQ(Px(10, 11), kBlack);
  EXPECT_EQ(Px(10, 9), kWhite);
  EXPECT_EQ(Px(10, 12), kWhite);
  EXPECT_EQ(CountNotWhite(), 2 * 90);

  InitScreen(d);
  // For a steep line the second one lies to the right, so that the thickness goes across the line
  // and not along it.
  DrawLine(d, 10, 10, 12, 100);
  EXPECT_EQ(Px(10, 10), kBlack);
  EXPECT_EQ(Px(11, 10), kBlack);
  EXPECT_EQ(Px(9, 10), kWhite);
  EXPECT_EQ(CountNotWhite(), 2 * 90);

  InitScreen(d);  // at exactly 45 degrees the second line goes to the right
  DrawLine(d, 10, 10, 30, 30);
  EXPECT_EQ(Px(11, 10), kBlack);
  EXPECT_EQ(Px(10, 11), kWhite);
}

TEST_F(RasterTest, LineToIgnoresThicknessAndClipping) {
  // Clipping is on and the viewport ends before column 60, yet LineTo paints up to column 99 and
  // in one row only; DrawLine would obey both settings.
  SetViewPort(d, 20, 20, 60, 60, true);
  SetLineStyle(d, 0, 0, 2);
  MoveTo(d, -20, 0);
  LineTo(d, 80, 0);  // surface row 20 from x = 0 to 99
  EXPECT_EQ(Px(0, 20), kBlack);
  EXPECT_EQ(Px(99, 20), kBlack);
  EXPECT_EQ(Px(100, 20), kWhite);
  EXPECT_EQ(Px(50, 21), kWhite);
}

TEST_F(RasterTest, ClippingStopsAtTheViewportEdge) {
  SetViewPort(d, 50, 40, 100, 80, true);
  DrawLine(d, -10, 10, 100, 10);
  // The line spans surface columns 40 to 149, but only 50 to 99 may show: two free pixels, fifty
  // painted, two free.
  EXPECT_EQ(Run(48, 50, 54), ".." + std::string(50, '#') + "..");
  SetFillStyle(d, 1, 12);
  FillBar(d, -10, -10, 200, 200);
  EXPECT_EQ(Px(50, 40), 0xFF0000u);
  EXPECT_EQ(Px(99, 79), 0xFF0000u);
  EXPECT_EQ(Px(100, 79), kWhite);
  EXPECT_EQ(Px(99, 80), kWhite);
  EXPECT_EQ(Px(49, 40), kWhite);
  EXPECT_EQ(Px(50, 39), kWhite);
  // The red bar also covers the black line drawn before, so just the 50 by 40 viewport counts.
  EXPECT_EQ(CountNotWhite(), 50 * 40);
  InitScreen(d);
  SetViewPort(d, 50, 40, 100, 80, true);
  // On the surface the box spans columns 45 to 59 and rows 35 to 49, so its left and top sides
  // fall outside. Pixel (50,40) is interior and must be white, so the red fill set earlier may no
  // longer be in force.
  DrawRectangle(d, -5, -5, 10, 10);  // only the right and bottom sides show
  EXPECT_EQ(Px(59, 40), kBlack);
  EXPECT_EQ(Px(50, 49), kBlack);
  EXPECT_EQ(Px(50, 40), kWhite);
  DrawCircle(d, 0, 20, 10);  // the left half is clipped away
  EXPECT_EQ(Px(59, 60), kBlack);
  EXPECT_EQ(Px(49, 60), kWhite);
  EXPECT_EQ(Px(40, 60), kWhite);
}

TEST_F(RasterTest, WithoutClipFlagPrimitivesPaintOutsideTheViewport) {
  SetViewPort(d, 50, 40, 100, 80, false);
  DrawLine(d, -10, 10, 100, 10);
  EXPECT_EQ(Px(40, 50), kBlack);
  EXPECT_EQ(Px(149, 50), kBlack);
  EXPECT_EQ(Px(150, 50), kWhite);
}

TEST_F(RasterTest, HugeCoordinatesAreClippedNotWalked) {
  // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so the distance needs a wider
  // type, and stepping through the pixels off the surface would take far too long.
  DrawLine(d, -2000000000, 5, 2000000000, 5);
  EXPECT_EQ(Run(0, 5, 160), std::string(160, '#'));
  ClearScreen(d);  // InitScreen would leave the last column, outside its exclusive rectangle
  DrawLine(d, -2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(Px(0, 0), kBlack);
  EXPECT_EQ(Px(119, 119), kBlack);
  // The diagonal leaves the surface at the bottom after 120 rows, before it reaches the right
  // edge.
  EXPECT_EQ(CountNotWhite(), 120);
  SetFillStyle(d, 1, 2);
  FillBar(d, -2147483647, -2147483647, 2147483647, 2147483647);
  EXPECT_EQ(Px(159, 119), 0x008000u);
  // Origin plus coordinate comes to about 4.1 billion here. No expectation follows: the call only
  // has to return.
  SetViewPort(d, 2000000000, 2000000000, 2147483647, 2147483647, false);
  DrawLine(d, 2147483647, 2147483647, -2147483647, -2147483647);  // offsets do not overflow
}

TEST_F(RasterTest, HatchesPaintTheirCellAndLeaveTheGaps) {
  // Patterns 3 and 4 share one cell, as do 5 and 6; pattern 7 lays both diagonals over each other.
  struct Case {
    int pattern;
    const char* cell[8];
  } cases[] = {
      {2, {"########", "........", "........", "........", "........", "........", "........", "........"}},
      {3, {"#.......", ".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......"}},
      {4, {"#.......", ".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......"}},
      {5, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
      {6, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
      {7, {"#.......", ".#.....#", "..#...#.", "...#.#..", "....#...", "...#.#..", "..#...#.", ".#.....#"}},
  };
  for (const Case& c : cases) {
    InitScreen(d);
    SetFillStyle(d, c.pattern, 12);
    // The bar's corner and the sampled cell at (24,32) lie on multiples of 8, so the sample starts
    // at the first row and column of the pattern. Moving either by another amount would shift the
    // expected rows.
    FillBar(d, 16, 24, 40, 48);
    for (int y = 0; y < 8; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) {
        const Rgb p = Px(24 + x, 32 + y);
        // Gaps must keep the white ground, and no mixed colours may appear.
        ASSERT_TRUE(p == kWhite || p == 0xFF0000u);
        row += p == kWhite ? '.' : '#';
      }
      EXPECT_EQ(row, c.cell[y]) << "pattern " << c.pattern << " row " << y;
    }
    EXPECT_EQ(Px(40, 32), kWhite);  // nothing beyond the bar
  }
}

TEST_F(RasterTest, CircleIsInscribedInItsBox) {
  SetFillStyle(d, 1, 10);
  DrawCircle(d, 50, 50, 10);
  // Box 40..59 both ways: the outline touches all four sides and stays inside.
  EXPECT_EQ(Px(40, 50), kBlack);
  EXPECT_EQ(Px(59, 50), kBlack);
  EXPECT_EQ(Px(50, 40), kBlack);
  EXPECT_EQ(Px(50, 59), kBlack);
  EXPECT_EQ(Px(39, 50), kWhite);
  EXPECT_EQ(Px(60, 50), kWhite);
  EXPECT_EQ(Px(50, 60), kWhite);
  EXPECT_EQ(Px(41, 41), kWhite);  // the corners of the box stay free
  EXPECT_EQ(Px(50, 50), 0x00FF00u);
  // Symmetric about the box centre.
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) {
      // The box runs from 40 to 59, so columns x and 99 - x are mirror images. Together with the
      // swap of x and y below, this covers the vertical mirror too.
      ASSERT_EQ(Px(x, y), Px(99 - x, y)) << x << "," << y;
      ASSERT_EQ(Px(x, y), Px(y, x)) << x << "," << y;
    }
  EXPECT_EQ(d.st.curX, 50);
  EXPECT_EQ(d.st.curY, 50);
}

TEST_F(RasterTest, ThickCircleAddsOneInside) {
  DrawCircle(d, 50, 50, 10);
  // White before the thick circle is drawn, so the black found here afterwards comes from the
  // inner circle.
  EXPECT_EQ(Px(41, 50), kWhite);
  SetLineStyle(d, 0, 0, 2);
  DrawCircle(d, 50, 50, 10);
  EXPECT_EQ(Px(40, 50), kBlack);
  EXPECT_EQ(Px(41, 50), kBlack);
  EXPECT_EQ(Px(42, 50), kWhite);
}

TEST_F(RasterTest, DashedCircleHasGaps) {
  SetLineStyle(d, 3, 0, 1);
  DrawCircle(d, 50, 50, 30);
  // The circle fits into its box from 20 to 79, so counting there finds the same pixels as the
  // full count used for the solid one.
  int outline = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 80; ++x) outline += Px(x, y) != kWhite;
  InitScreen(d);
  SetLineStyle(d, 0, 0, 1);
  DrawCircle(d, 50, 50, 30);
  const int solid = CountNotWhite();
  // Style 3 paints 18 of 24 pixels, or 75 percent; the limits of 60 and 90 percent leave room for
  // a period cut off where the circle closes.
  EXPECT_LT(outline, solid * 9 / 10);
  EXPECT_GT(outline, solid * 6 / 10);
}

TEST_F(RasterTest, InvertRangeIgnoresClippingAndUndoesItself) {
  PaintBackground();
  const QImage before = host.surface().copy();
  SetViewPort(d, 10, 10, 20, 20, true);
  const Rgb under = Px(15, 15);
  Invert_Range(d, 0, 0, 30, 30);  // surface 10..39
  // The complement also sets the top byte, which is not part of the colour, so it is masked off.
  EXPECT_EQ(Px(15, 15), (~under) & 0xFFFFFFu);
  EXPECT_EQ(Px(39, 39), (~before.pixel(39, 39)) & 0xFFFFFFu);
  // Column 40 is the first one beyond the range: the second corner is exclusive here as well.
  EXPECT_EQ(Px(40, 39), before.pixel(40, 39) & 0xFFFFFFu);
  EXPECT_EQ(Px(9, 10), before.pixel(9, 10) & 0xFFFFFFu);
  Invert_Range(d, 0, 0, 30, 30);
  EXPECT_TRUE(host.surface() == before);
}

TEST_F(RasterTest, ViewportOriginShiftsEveryPrimitive) {
  SetViewPort(d, 100, 50, 150, 100, false);
  SetFillStyle(d, 1, 12);
  FillBar(d, 0, 0, 2, 2);
  EXPECT_EQ(Px(100, 50), 0xFF0000u);
  EXPECT_EQ(Px(101, 51), 0xFF0000u);
  EXPECT_EQ(Px(102, 51), kWhite);
  DrawLine(d, 0, 10, 5, 10);
  EXPECT_EQ(Px(100, 60), kBlack);
  MoveTo(d, 0, 20);
  MoveRel(d, 2, 0);
  LineTo(d, 4, 20);
  // Relative to column 100 the position goes from 0 to 2, and the line paints 2 and 3 but not its
  // end at 4.
  EXPECT_EQ(Run(100, 70, 5), "..##.");
}

TEST_F(RasterTest, PixelsOffTheSurfaceReadAsBlack) {
  // Off the surface the result equals kBlack, so a check for black proves nothing unless the point
  // lies on the surface. Column 160 and row 120 are the first ones outside.
  EXPECT_EQ(GetPixel(d, -1, 0), 0u);
  EXPECT_EQ(GetPixel(d, 160, 0), 0u);
  EXPECT_EQ(GetPixel(d, 0, 120), 0u);
  EXPECT_EQ(GetPixel(d, 0, 0), kWhite);
}

}  // namespace
}  // namespace tavo
