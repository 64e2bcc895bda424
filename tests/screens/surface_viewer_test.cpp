// The viewer's keys on the view, and its loop on the scripted host.
#include <gtest/gtest.h>

#include <cmath>

#include "support/screens_fixture.h"
#include "screens/surface_viewer.h"
#include "text/cp1252_text.h"
#include "view/surface_view.h"

namespace tavo {
namespace {

struct KeyCase {
  const char* name;
  uint8_t code, extended;
  long double elevation, azimuth;  // before
  int32_t zoomX, zoomY;            // before
  long double wantElevation, wantAzimuth;
  int32_t wantZoomX, wantZoomY, wantDx, wantDy;
  bool draw, end;
};

const KeyCase kKeyCases[] = {
    {"up from 3 stays", 0, 72, 3, 300, 1000, 1000, 3, 300, 1000, 1000, 0, 0, false, false},
    {"up from 5 rounds to 6", 0, 72, 5, 300, 1000, 1000, 6, 300, 1000, 1000, 0, 0, false, false},
    {"up stops at 89", 0, 72, 85, 300, 1000, 1000, 89, 300, 1000, 1000, 0, 0, false, false},
    {"down from 15", 0, 80, 15, 300, 1000, 1000, 15 / 1.1L, 300, 1000, 1000, 0, 0, false, false},
    {"down stops at 0.5", 0, 80, 0.52L, 300, 1000, 1000, 0.5L, 300, 1000, 1000, 0, 0, false, false},
    {"left wraps 357 to 1", 0, 75, 15, 357, 1000, 1000, 15, 1, 1000, 1000, 0, 0, false, false},
    {"right wraps 3 to 358", 0, 77, 15, 3, 1000, 1000, 15, 358, 1000, 1000, 0, 0, false, false},
    {"plus zooms both", '+', 0, 15, 300, 1000, 700, 15, 300, 1200, 1200, 0, 0, false, false},
    {"minus stops at 50", '-', 0, 15, 300, 55, 55, 15, 300, 50, 50, 0, 0, false, false},
    {"star stretches and draws", '*', 0, 15, 300, 1000, 1000, 15, 300, 1000, 1500, 0, 0, true, false},
    {"underscore stops at 50", '_', 0, 15, 300, 1000, 60, 15, 300, 1000, 50, 0, 0, true, false},
    {"keypad 7 up left", '7', 0, 15, 300, 1000, 1000, 15, 300, 1000, 1000, -5, -5, false, false},
    {"keypad 2 down", '2', 0, 15, 300, 1000, 1000, 15, 300, 1000, 1000, 0, 5, false, false},
    {"z draws", 'z', 0, 15, 300, 1000, 1000, 15, 300, 1000, 1000, 0, 0, true, false},
    {"upper-case Z does nothing", 'Z', 0, 15, 300, 1000, 1000, 15, 300, 1000, 1000, 0, 0, false, false},
    {"Esc ends", 27, 0, 15, 300, 1000, 1000, 15, 300, 1000, 1000, 0, 0, false, true},
};

TEST(SurfaceViewerKeys, ChangeTheView) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    SurfaceView v;
    SetUpView(v, -4, 0, 0, 4, 1023, 767);
    v.Elevation = c.elevation;
    v.Azimuth = c.azimuth;
    EyeFromAngles(v, true);
    v.ZoomX = c.zoomX;
    v.ZoomY = c.zoomY;
    const int32_t ox = v.OriginX, oy = v.OriginY;
    const ViewerAction a = ApplyViewerKey(v, c.code, c.extended);
    EXPECT_NEAR(static_cast<double>(v.Elevation), static_cast<double>(c.wantElevation), 1e-12);
    EXPECT_EQ(v.Azimuth, c.wantAzimuth);
    EXPECT_EQ(v.ZoomX, c.wantZoomX);
    EXPECT_EQ(v.ZoomY, c.wantZoomY);
    EXPECT_EQ(v.OriginX - ox, c.wantDx);
    EXPECT_EQ(v.OriginY - oy, c.wantDy);
    EXPECT_EQ(a.draw, c.draw);
    EXPECT_EQ(a.end, c.end);
    // The eye follows the angles: its height over the horizontal distance is tan(elevation).
    const long double rh = std::sqrt(v.Ex * v.Ex + v.Ey * v.Ey);
    EXPECT_NEAR(static_cast<double>(v.Ez / rh), std::tan(static_cast<double>(v.Elevation) * M_PI / 180), 1e-9);
  }
}

TEST(SurfaceViewerKeys, RotationMovesTheEyeAroundTheAxis) {
  SurfaceView v;
  SetUpView(v, -4, 0, 0, 4, 1023, 767);
  const long double ex = v.Ex, ey = v.Ey, ez = v.Ez;
  ApplyViewerKey(v, 0, 75);
  EXPECT_NE(v.Ex, ex);
  EXPECT_NE(v.Ey, ey);
  EXPECT_NEAR(static_cast<double>(v.Ez), static_cast<double>(ez), 1e-9);
}

struct SurfaceViewerLoop : ScreensFixture {
  SurfaceScene scene;
  SurfaceGridParameters grid;
  void SetUp() override {
    ScreensFixture::SetUp();
    SetUpView(scene.view, -4, 0, 0, 4, MaxX(app->dev), MaxY(app->dev));
    scene.ranges = SurfaceAxisRanges{-4, 0, 0, 4, 0, 1};
    scene.grid.binaryPath = "missing-grid-file";
  }
};

TEST_F(SurfaceViewerLoop, KeysChangeTheViewUntilEsc) {
  const long double azimuth = scene.view.Azimuth;
  const int gap = ScriptedHost::kKeystrokeGap;
  host.idle(2).key(HostKey::Left).idle(gap).typeChar('+').idle(gap).typeChar(27);
  RunSurfaceViewer(*app, scene, grid, nullptr);
  EXPECT_LE(host.pending(), 1u);  // only the release of Esc is left
  EXPECT_EQ(scene.view.Azimuth, azimuth + 5);
  EXPECT_EQ(scene.view.ZoomX, 1200);
  // The frame was drawn: the status bar in colour 3 across the top.
  EXPECT_EQ(IndexOfColor(screen().pixel(MaxX(app->dev) / 2, 2) & 0xFFFFFF), 3);
}

// The top bar's umlaut is the one of the device's font: the bar looks as if written with "ä".
TEST_F(SurfaceViewerLoop, TopBarShowsItsUmlautAsTheFontHasIt) {
  Device& d = app->dev;
  const int32_t maxX = MaxX(d);
  DrawSurfaceFrame(d, scene.view);
  const QImage drawn = screen().copy(0, 0, maxX, 24);
  SetFillStyle(d, 1, 3);  // solid, the bar colour
  FillBar(d, 0, 0, maxX, 24);
  SetDrawColor(d, 15);
  OutTextXY(d, 3, 20, Utf8ToCp1252("<Z>eichnen <P>arameter \u00e4ndern <ESC>=ENDE"));
  EXPECT_EQ(drawn, screen().copy(0, 0, maxX, 24));
}

TEST_F(SurfaceViewerLoop, CloseRequestEnds) {
  host.idle(2).closeBox();
  RunSurfaceViewer(*app, scene, grid, nullptr);
  EXPECT_TRUE(host.scriptDone());
}

}  // namespace
}  // namespace tavo
