// The single saved screen region and its raster operations.
#include <gtest/gtest.h>

#include <QImage>

#include "device/screen_device.h"
#include "support/device_fixture.h"
#include "support/scripted_host.h"

namespace tavo {
namespace {

// The surface is 200 by 160 pixels, so valid coordinates run to 199 and 159, and a bar given as 0,
// 0, 200, 160 covers it whole.
class RegionTest : public DeviceFixture<200, 160> {
 protected:
  // The right and bottom edges are exclusive: Bar(0, 0, 10, 10) paints 0 to 9. The solid fill
  // style stays set afterwards, which matters where a raster operation uses the current fill
  // colour.
  void Bar(int x1, int y1, int x2, int y2, int colour) {
    SetFillStyle(d, 1, colour);
    FillBar(d, x1, y1, x2, y2);
  }
};

// Saved pixel S, surface pixel D at restore time, fill colour F.
TEST_F(RegionTest, RestoreCombinesByRasterOperation) {
  // These are palette colours 3, 4 and 10. Worked out, the modes give 0x008080, 0x808000,
  // 0xFF7FFF, 0x008000 and 0x7FFF7F. The masks drop the top byte that ~ sets, as Px returns 24-bit
  // colours.
  const Rgb S = 0x008080, D = 0x800080, F = 0x00FF00;
  struct Case {
    int mode;
    Rgb result;
  } cases[] = {
      {0, S}, {1, (S ^ D) & 0xFFFFFF}, {2, (~S | D) & 0xFFFFFF}, {3, S & F}, {4, ~D & 0xFFFFFF}};
  for (const Case& c : cases) {
    InitScreen(d);
    Bar(20, 20, 40, 40, 3);  // S
    SaveRegion(d, 20, 20, 40, 40);
    Bar(0, 0, 200, 160, 4);  // D everywhere
    SetFillStyle(d, 0, 10);  // F, without changing the surface
    RestoreRegion(d, 0, 0, c.mode, 0);
    // The saved square holds pixels 20 to 39, so these are its first and last, and the next three
    // lie just outside it.
    EXPECT_EQ(Px(20, 20), c.result) << "mode " << c.mode;
    EXPECT_EQ(Px(39, 39), c.result) << "mode " << c.mode;
    EXPECT_EQ(Px(40, 39), D) << "mode " << c.mode;
    EXPECT_EQ(Px(39, 40), D) << "mode " << c.mode;
    EXPECT_EQ(Px(19, 20), D) << "mode " << c.mode;
    RegionFree(d, 0, 0);
  }
}

TEST_F(RegionTest, DialogUseXorBlackThenPutBack) {
  for (int i = 0; i < 10; ++i) Bar(i * 20, 0, i * 20 + 20, 160, i + 1);
  const QImage before = host.surface().copy();
  SaveRegion(d, 30, 40, 130, 90);
  // Operation 1 is XOR. The surface still equals the saved pixels, so each of them turns to 0,
  // black.
  RestoreRegion(d, 0, 0, 1, 0);
  for (int y = 40; y < 90; y += 7)
    for (int x = 30; x < 130; x += 7) ASSERT_EQ(Px(x, y), 0u) << x << "," << y;
  EXPECT_NE(Px(130, 50), 0u);
  SetDrawColor(d, 15);
  DrawLine(d, 30, 60, 130, 60);  // the dialog
  RestoreRegion(d, 0, 0, 0, 0);
  // The whole surface is compared, so the line's end at x 130, just outside the region's last
  // column 129, must not have been painted either.
  EXPECT_TRUE(host.surface() == before);
  // The buffer stays until it is freed and can be put again.
  Bar(0, 0, 200, 160, 0);
  RestoreRegion(d, 0, 0, 0, 0);
  EXPECT_EQ(Px(30, 40), before.pixel(30, 40) & 0xFFFFFFu);
  RegionFree(d, 0, 0);
  EXPECT_FALSE(d.st.region.present);
  Bar(0, 0, 200, 160, 0);
  RestoreRegion(d, 0, 0, 0, 0);  // nothing left to put
  EXPECT_EQ(Px(30, 40), 0u);
}

TEST_F(RegionTest, RestorePositionGivenByCallerIsNotUsed) {
  Bar(0, 50, 170, 120, 12);
  SaveRegion(d, 0, 50, 170, 120);
  Bar(0, 0, 200, 160, 15);
  // Row 300 lies below the surface, so if the position were used, the red bar would not come back
  // at row 50.
  RestoreRegion(d, 0, 300, 0, 0);
  EXPECT_EQ(Px(0, 50), 0xFF0000u);
  EXPECT_EQ(Px(169, 119), 0xFF0000u);
  EXPECT_EQ(Px(0, 49), 0xFFFFFFu);
  EXPECT_EQ(Px(170, 119), 0xFFFFFFu);
  EXPECT_EQ(Px(0, 120), 0xFFFFFFu);
}

TEST_F(RegionTest, RegionRectIsInSurfaceCoordinates) {
  SetViewPort(d, 50, 50, 150, 150, true);
  Bar(0, 0, 10, 10, 12);  // surface 50..59
  // With the viewport's origin at 50, 50, a rectangle relative to the viewport would start at
  // surface pixel 100 and pick up white instead of red.
  EXPECT_EQ(RegionRect(d, 50, 50, 60, 60), 0);
  int handle = -1;
  RegionAlloc(d, handle, 0);
  EXPECT_EQ(handle, 0);
  RegionGrab(d, 0, 0, handle, 0, 0);
  SetViewPort(d, 0, 0, 199, 159, false);
  Bar(0, 0, 200, 160, 15);
  RestoreRegion(d, 0, 0, 0, handle);
  EXPECT_EQ(Px(50, 50), 0xFF0000u);
  EXPECT_EQ(Px(59, 59), 0xFF0000u);
  EXPECT_EQ(Px(60, 59), 0xFFFFFFu);
}

TEST_F(RegionTest, OneRegionAtATime) {
  Bar(0, 0, 10, 10, 12);
  Bar(100, 100, 110, 110, 2);
  SaveRegion(d, 0, 0, 10, 10);
  EXPECT_EQ(d.st.region.count, 1);
  SaveRegion(d, 100, 100, 110, 110);  // discards the first
  EXPECT_EQ(d.st.region.count, 1);
  Bar(0, 0, 200, 160, 15);
  RestoreRegion(d, 0, 0, 0, 0);
  EXPECT_EQ(Px(0, 0), 0xFFFFFFu);
  EXPECT_EQ(Px(100, 100), 0x008000u);
  RegionFree(d, 0, 0);
  EXPECT_EQ(d.st.region.count, 0);
  RegionFree(d, 0, 0);  // a second free changes nothing
  EXPECT_EQ(d.st.region.count, 0);
}

TEST_F(RegionTest, GrabWithoutBufferCopiesNothing) {
  RegionRect(d, 0, 0, 10, 10);
  RegionGrab(d, 0, 0, 0, 0, 0);
  EXPECT_FALSE(d.st.region.present);
  EXPECT_TRUE(d.st.region.pixels.empty());
  RestoreRegion(d, 0, 0, 1, 0);
  EXPECT_EQ(Px(5, 5), 0xFFFFFFu);
}

TEST_F(RegionTest, RegionReachingOffTheSurfaceKeepsWhatIsOnIt) {
  Bar(0, 0, 200, 160, 12);
  // Only rows 150 to 159 are on the surface. Multiplying the unclipped width of 2000000 by the
  // height would overflow a 32-bit int, so clipping has to come before the size is worked out.
  SaveRegion(d, -1000000, 150, 1000000, 2000000000);
  EXPECT_TRUE(d.st.region.present);
  EXPECT_LE(d.st.region.pixels.size(), size_t(200 * 160));
  Bar(0, 0, 200, 160, 15);
  RestoreRegion(d, 0, 0, 0, 0);
  EXPECT_EQ(Px(0, 150), 0xFF0000u);
  EXPECT_EQ(Px(199, 159), 0xFF0000u);
  EXPECT_EQ(Px(0, 149), 0xFFFFFFu);
}

TEST_F(RegionTest, InvertingStripsWithOperationFour) {
  Bar(0, 0, 50, 160, 14);
  // w is 199 / 4 = 49, so the strips cover columns 0 to 195. They meet without overlapping, since
  // a column inverted twice would show its old colour again.
  const int w = MaxX(d) / 4;
  for (int i = 0; i < 4; ++i) {
    SaveRegion(d, i * w, 0, i * w + w, MaxY(d));
    RestoreRegion(d, 0, 0, 4, 0);
    RegionFree(d, 0, 0);
  }
  EXPECT_EQ(Px(10, 10), 0x0000FFu);  // yellow inverted
  EXPECT_EQ(Px(60, 10), 0x000000u);  // white inverted
  EXPECT_EQ(Px(10, MaxY(d)), 0xFFFF00u);  // the exclusive bottom row stays
}

}  // namespace
}  // namespace tavo
