// "Ausgabe / G(s+jw)" as a whole on the scripted host: the transfer path, the panel, the grid,
// the picture, the viewer's keys and the diagram back at the end.
#include "screens/surface_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frequency/analysis_front_end.h"
#include "frequency/surface_grid.h"
#include "support/screens_fixture.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
constexpr int kGap = ScriptedHost::kKeystrokeGap;

struct SurfaceCommandTest : ScreensFixture {
  void SetUp() override {
    ScreensFixture::SetUp();
    host.printing = true;
    twoBlocks();  // P (1, 1) -> PT1 (2, 1)
  }
  void markPath(int inCol, int inRow, int outCol, int outRow) {
    clickCell(inCol, inRow);
    clickSwatch(1, 2);
    clickCell(outCol, outRow);
  }
  void answerPanel(const std::string& count) {
    host.until([this] { return host.panelStartVisible && host.panelFieldVisible[PanelField::LeftSigma]; });
    host.call([this, count] {
      host.panelTexts[PanelField::PointsPerAxis] = count;
      host.startRequested = true;
    });
    host.until([this] { return !host.startRequested; });
  }
  bool barShown() { return IndexOfColor(host.surface().pixel(MaxX(app->dev) / 2, 2) & 0xFFFFFF) == 3; }
  int blackPixels(const QImage& picture) {
    int n = 0;
    for (int y = 30; y < picture.height() - 30; ++y)
      for (int x = 0; x < picture.width(); ++x) n += (picture.pixel(x, y) & 0xFFFFFF) == 0;
    return n;
  }
};

// As in "Grafik G(jw)": each element without a frequency response in an information window with
// OK, then the two console lines; no grid is computed.
TEST_F(SurfaceCommandTest, UnrepresentableElementsAreEachReportedInAnInformationWindow) {
  InFolder in("surfacebad");
  block(3, 3, KindTwoPoint);
  block(4, 3, KindBacklashLeft);
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("6");
  SurfaceCommand(*app);
  EXPECT_EQ(host.informationMessages, (std::vector<std::string>{kUnrepresentableMessage, kUnrepresentableMessage}));
  for (const std::string& m : host.printed) EXPECT_EQ(m.find(kUnrepresentableMessage), std::string::npos) << m;
  EXPECT_FALSE(fs::exists(in.folder.path / kSurfaceBinaryFileName));
}

TEST_F(SurfaceCommandTest, PathPanelPictureKeysAndTheDiagramAgain) {
  InFolder in("surfacecmd");
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("6");
  // The first picture and its frame are up: the viewer waits. "+" zooms the frame only, "z"
  // draws the surface anew, Esc ends.
  QImage first, zoomed, redrawn;
  // The frame comes before the ticks, which process events as they are drawn.
  host.until([this] { return barShown(); }).idle(2000);
  host.call([&] { first = screen(); });
  host.typeChar('+').idle(kGap);
  host.call([&] { zoomed = screen(); });
  host.typeChar('z').idle(kGap);
  host.call([&] { redrawn = screen(); });
  host.typeChar(27).idle(kGap);
  SurfaceCommand(*app);

  EXPECT_EQ(app->analysis.PointCount, 6);
  EXPECT_EQ(fs::file_size(in.folder.path / kSurfaceBinaryFileName), 6u * 6u * kSurfaceRecordSize);
  EXPECT_TRUE(fs::exists(in.folder.path / kSurfaceTextFileName));
  EXPECT_TRUE(fs::exists(in.folder.path / "frequ.dat"));
  ASSERT_FALSE(first.isNull());
  // The mesh of 6 x 6 points is drawn; "+" cleared it and left the frame; "z" drew it again,
  // larger.
  EXPECT_GT(blackPixels(first), 200);
  EXPECT_LT(blackPixels(zoomed), blackPixels(first) / 2);
  EXPECT_GT(blackPixels(redrawn), blackPixels(first));
  // The diagram is back: no status bar, the menu bar and the blocks drawn again.
  HidePointer(*app);
  EXPECT_FALSE(barShown());
  EXPECT_FALSE(host.panelVisible);
  const PixelPoint c = centre(2, 1);
  int dark = 0;
  for (int dx = -30; dx <= 30; ++dx) dark += (screen().pixel(c.x + dx, c.y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(dark, 0);
  EXPECT_TRUE(host.console.empty()) << host.console;
  if (const char* dir = std::getenv("TAVO_SURFACE_PICTURES")) {
    first.save(QString(dir) + "/command_first.png");
    redrawn.save(QString(dir) + "/command_z.png");
    screen().save(QString(dir) + "/command_end.png");
  }
}

// The panel's start reads the temporary diagram this run wrote, from its own file: one removed or
// replaced meanwhile (another run in the folder) changes nothing, and no error is shown.
TEST_F(SurfaceCommandTest, ATemporaryDiagramReplacedMeanwhileIsNotWhatTheRunReads) {
  InFolder in("surfacenotmp");
  markPath(1, 1, 2, 1);
  clickDraw();
  host.until([this] { return host.panelStartVisible && host.panelFieldVisible[PanelField::LeftSigma]; });
  host.call([&] {
    fs::remove(kTransferDiagramFile);
    WriteFileBytes(kTransferDiagramFile, "kein Schaltbild\r\n");
    host.panelTexts[PanelField::PointsPerAxis] = "6";
    host.startRequested = true;
  });
  bool errorShown = false;
  host.until([this] { return barShown(); }).idle(2000);
  host.call([&] { errorShown = host.panelLabelVisible[PanelLabel::Error1]; });
  host.typeChar(27).idle(kGap);
  SurfaceCommand(*app);
  EXPECT_FALSE(errorShown);
  EXPECT_TRUE(host.errorMessages.empty());
  EXPECT_TRUE(host.console.empty()) << host.console;
  ASSERT_TRUE(fs::exists(in.folder.path / kSurfaceBinaryFileName));
  EXPECT_EQ(fs::file_size(in.folder.path / kSurfaceBinaryFileName), 6u * 6u * kSurfaceRecordSize);
}

// Esc during a long grid stops it: the files keep what they held, the panel comes back with a
// line that says so, and a start with fewer points draws the picture.
TEST_F(SurfaceCommandTest, EscStopsALongGridAndThePanelComesBack) {
  InFolder in("surfacestop");
  WriteFileBytes(in.folder.path / kSurfaceBinaryFileName, "old binary");
  WriteFileBytes(in.folder.path / kSurfaceTextFileName, "old text");
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("300");
  std::string binaryAfterStop, textAfterStop;
  bool lineShown = false;
  host.until([this] { return !host.panelLabels[PanelLabel::CurrentValuesCaption].empty(); }).typeChar(27);
  host.until([this] { return host.panelLabelVisible[PanelLabel::Error1]; }).call([&] {
    lineShown = host.panelVisible && host.panelLabels[PanelLabel::Error1] == "Berechnung mit Esc abgebrochen";
    binaryAfterStop = ReadFileBytes(in.folder.path / kSurfaceBinaryFileName);
    textAfterStop = ReadFileBytes(in.folder.path / kSurfaceTextFileName);
  });
  answerPanel("5");
  host.until([this] { return barShown(); }).idle(2000).typeChar(27).idle(kGap);
  SurfaceCommand(*app);
  EXPECT_TRUE(lineShown);
  EXPECT_EQ(binaryAfterStop, "old binary");
  EXPECT_EQ(textAfterStop, "old text");
  EXPECT_FALSE(host.panelLabelVisible[PanelLabel::Error1]);
  EXPECT_EQ(fs::file_size(in.folder.path / kSurfaceBinaryFileName), 5u * 5u * kSurfaceRecordSize);
  EXPECT_TRUE(host.console.empty()) << host.console;
}

}  // namespace
}  // namespace tavo
