// The SVG beside each PNG of plot, freq and surface: well-formed (xmllint), and rasterised
// (rsvg-convert) it matches the PNG to a few pixels; --svg leaves the PNG as it was, --handout adds
// the captions, draws the locus with equal scales and leaves the surface's key bars out.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "support/diagram_cells.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct VectorPicturesCli : ::testing::Test {
  TestFolder folder{"tavo_vector_pictures"};

  ProgramRun cli(const std::vector<std::string>& words) {
    return RunProgramIn(std::string(TAVO_BINARY_DIR) + "/tavo-cli", words, folder.path);
  }
  std::string example(const char* name) { return (fs::path(TAVO_SOURCE_DIR) / "examples" / name).string(); }
  std::string at(const std::string& name) { return (folder.path / name).string(); }
};

// The share of dark pixels of a that have a dark pixel of b within radius pixels.
double Covered(const QImage& a, const QImage& b, int radius) {
  long dark = 0, covered = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (qGray(a.pixel(x, y)) >= 160) continue;
      ++dark;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && qGray(b.pixel(u, v)) < 220;
        }
      covered += found;
    }
  }
  return dark == 0 ? 0 : static_cast<double>(covered) / static_cast<double>(dark);
}

TEST_F(VectorPicturesCli, EverySvgIsWellFormedAndMatchesItsPng) {
  struct Case {
    std::string name;
    std::vector<std::string> words;
    std::vector<std::string> pairs;  // base names: NAME.png and NAME.svg
  };
  const std::vector<Case> cases = {
      {"plot", {"plot", example("pi_regelkreis.dwk"), "-o", at("t.png"), "--svg", at("t.svg")}, {"t"}},
      {"plot handout",
       {"plot", example("pi_regelkreis.dwk"), "-o", at("th.png"), "--svg", at("th.svg"), "--handout", "--title",
        "Sprungantwort"},
       {"th"}},
      {"freq", {"freq", example("offener_kreis.dwk"), "--png", at("f"), "--svg", at("f")},
       {"f-locus", "f-magnitude", "f-phase"}},
      {"freq handout", {"freq", example("offener_kreis.dwk"), "--png", at("fh"), "--svg", at("fh"), "--handout"},
       {"fh-locus", "fh-magnitude", "fh-phase"}},
      {"surface", {"surface", example("pi_regelkreis.dwk"), "-o", at("s.png"), "--svg", at("s.svg")}, {"s"}},
      {"surface handout",
       {"surface", example("pi_regelkreis.dwk"), "-o", at("sh.png"), "--svg", at("sh.svg"), "--handout"},
       {"sh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = cli(c.words);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& base : c.pairs) {
      SCOPED_TRACE(base);
      const std::string svg = at(base + ".svg"), raster = at(base + "-raster.png");
      EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", svg}, folder.path).status, 0);
      ASSERT_EQ(RunProgram("/usr/bin/rsvg-convert", {svg, "-o", raster}, folder.path).status, 0);
      QImage png, drawn;
      ASSERT_TRUE(png.load(QString::fromStdString(at(base + ".png"))));
      ASSERT_TRUE(drawn.load(QString::fromStdString(raster)));
      ASSERT_EQ(png.size(), drawn.size());
      // Lines lie on the same pixels; text is the same size at the same place in a similar face.
      EXPECT_GT(Covered(png, drawn, 2), 0.97);
      EXPECT_GT(Covered(drawn, png, 2), 0.97);
    }
  }
}

TEST_F(VectorPicturesCli, SvgLeavesThePngAsItWasAndHandoutAddsCaptions) {
  struct Case {
    std::vector<std::string> plain, svg, handout;
    std::string png, svgPng, handoutPng, handoutSvg;
    std::vector<std::string> captions;
  };
  const std::string pi = example("pi_regelkreis.dwk"), loop = example("offener_kreis.dwk");
  const std::vector<Case> cases = {
      {{"plot", pi, "-o", at("p1.png")},
       {"plot", pi, "-o", at("p2.png"), "--svg", at("p2.svg")},
       {"plot", pi, "-o", at("p3.png"), "--svg", at("p3.svg"), "--handout", "--title", "Regelkreis \xC3\xBC"},
       "p1.png", "p2.png", "p3.png", "p3.svg", {"t in s", "Regelgr\xC3\xB6\xC3\x9F" "e", "Regelkreis \xC3\xBC"}},
      {{"freq", loop, "--png", at("q1")},
       {"freq", loop, "--png", at("q2"), "--svg", at("q2")},
       {"freq", loop, "--png", at("q3"), "--svg", at("q3"), "--handout", "--unit", "rad"},
       "q1-phase.png", "q2-phase.png", "q3-phase.png", "q3-phase.svg", {"\xCF\x86 in \xC2\xB0", "\xCF\x89 in 1/s"}},
      {{"surface", pi, "-o", at("r1.png")},
       {"surface", pi, "-o", at("r2.png"), "--svg", at("r2.svg")},
       {"surface", pi, "-o", at("r3.png"), "--svg", at("r3.svg"), "--handout"},
       "r1.png", "r2.png", "r3.png", "r3.svg", {"\xCF\x83 in Hz", "f in Hz", "|G|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain[0]);
    ASSERT_EQ(cli(c.plain).status, 0);
    ASSERT_EQ(cli(c.svg).status, 0);
    ASSERT_EQ(cli(c.handout).status, 0);
    const std::string plainPng = ReadFileBytes(folder.path / c.png);
    EXPECT_FALSE(plainPng.empty());
    EXPECT_TRUE(ReadFileBytes(folder.path / c.svgPng) == plainPng) << "--svg changed the PNG";
    EXPECT_FALSE(ReadFileBytes(folder.path / c.handoutPng) == plainPng) << "--handout left the PNG as it was";
    const std::string handoutSvg = ReadFileBytes(folder.path / c.handoutSvg);
    for (const std::string& caption : c.captions) EXPECT_NE(handoutSvg.find(">" + caption + "<"), std::string::npos) << caption;
  }
  // The surface for print has no key bars; the viewer's picture has them.
  EXPECT_NE(ReadFileBytes(folder.path / "r2.svg").find("&lt;Z&gt;eichnen"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder.path / "r3.svg").find("&lt;Z&gt;eichnen"), std::string::npos);
}

TEST_F(VectorPicturesCli, TheHandoutLocusIsRoundAndMarksMinusOne) {
  // A PT1 lag: its locus is the half circle from 1 to 0 below the real axis, twice as wide as high.
  Diagram g;
  ResetDiagram(g);
  PlaceBlock(g, 2, 2, KindPT1, 1, 1);
  g.FreqInputCell = g.FreqOutputCell = {2, 2};
  std::string error;
  ASSERT_TRUE(WriteDiagramFile(g, at("pt1.dwk"), error)) << error;
  for (bool handout : {false, true}) {
    SCOPED_TRACE(handout ? "handout" : "window");
    std::vector<std::string> words = {"freq", at("pt1.dwk"), "--from", "0.001", "--to", "100", "--svg", at(handout ? "h" : "w")};
    if (handout) words.push_back("--handout");
    ASSERT_EQ(cli(words).status, 0);
    const std::string svg = ReadFileBytes(folder.path / (handout ? "h-locus.svg" : "w-locus.svg"));
    // The curve is the thick pen's paths.
    const std::regex thick("<path d=\"M([-0-9.e]+) ([-0-9.e]+)L([-0-9.e]+) ([-0-9.e]+)\" stroke=\"#000000\" stroke-width=\"2\"");
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), thick); it != std::sregex_iterator(); ++it) {
      for (int k : {1, 3}) {
        x0 = std::min(x0, std::stod((*it)[k]));
        x1 = std::max(x1, std::stod((*it)[k]));
      }
      for (int k : {2, 4}) {
        y0 = std::min(y0, std::stod((*it)[k]));
        y1 = std::max(y1, std::stod((*it)[k]));
      }
    }
    ASSERT_GT(x1 - x0, 100);
    const double ratio = (x1 - x0) / (y1 - y0);
    if (handout) {
      EXPECT_NEAR(ratio, 2.0, 0.04);
      EXPECT_NE(svg.find("<circle"), std::string::npos);  // the point -1
      EXPECT_NE(svg.find(">\xE2\x88\x92" "1<"), std::string::npos);
    } else {
      EXPECT_GT(std::fabs(ratio - 2.0), 0.1);  // the window's locus is stretched
    }
  }
}

TEST_F(VectorPicturesCli, RenderDrawsEachExampleCroppedToItsCells) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TAVO_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".dwk") continue;
    ++examples;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    const std::string png = at(name + ".png"), labelled = at(name + "-labels.png"), svg = at(name + ".svg");
    ASSERT_EQ(cli({"render", entry.path().string(), "-o", png}).status, 0);
    ASSERT_EQ(cli({"render", entry.path().string(), "-o", labelled, "--labels"}).status, 0);
    ASSERT_EQ(cli({"render", entry.path().string(), "-o", svg}).status, 0);
    QImage picture, withLabels;
    ASSERT_TRUE(picture.load(QString::fromStdString(png)));
    ASSERT_TRUE(withLabels.load(QString::fromStdString(labelled)));
    // Cropped: smaller than the screen, and nothing drawn runs into the margin.
    EXPECT_LT(picture.width(), 1280);
    EXPECT_LT(picture.height(), 1024);
    long dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (qGray(picture.pixel(x, y)) >= 160) continue;
        ++dark;
        EXPECT_TRUE(x >= 3 && y >= 3 && x < picture.width() - 3 && y < picture.height() - 3)
            << "drawn at the edge: " << x << "," << y;
        if (x < 3 || y < 3 || x >= picture.width() - 3 || y >= picture.height() - 3) break;
      }
    }
    EXPECT_GT(dark, 200);
    // The labels are written below the blocks: the picture grows and holds more ink.
    EXPECT_GE(withLabels.height(), picture.height());
    EXPECT_FALSE(withLabels == picture);
    // The SVG draws the same picture as vectors, and nothing of the window beside the diagram:
    // without labels it holds no text (the zoom figure of the view controls stays out).
    EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", svg}, folder.path).status, 0);
    EXPECT_EQ(ReadFileBytes(svg).find("<text"), std::string::npos);
    const std::string raster = at(name + "-svg.png");
    ASSERT_EQ(RunProgram("/usr/bin/rsvg-convert", {svg, "-o", raster}, folder.path).status, 0);
    QImage drawn;
    ASSERT_TRUE(drawn.load(QString::fromStdString(raster)));
    ASSERT_EQ(drawn.size(), picture.size());
    EXPECT_GT(Covered(picture, drawn, 2), 0.97);
    EXPECT_GT(Covered(drawn, picture, 2), 0.97);
    EXPECT_EQ(ReadFileBytes(svg).find("<image"), std::string::npos);
  }
  EXPECT_GE(examples, 4);
  EXPECT_EQ(cli({"render", example("pi_regelkreis.dwk"), "-o", at("x.gif")}).status, 2);
  EXPECT_EQ(cli({"render", at("none.dwk"), "-o", at("y.png")}).status, 2);
  EXPECT_FALSE(fs::exists(folder.path / "y.png"));
}

}  // namespace
}  // namespace tavo
