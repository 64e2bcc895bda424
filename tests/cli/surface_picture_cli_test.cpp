// `tavo-cli surface -o`: the first picture of the grid as PNG, drawn by tavo-pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kLoop = std::string(TAVO_SOURCE_DIR) + "/examples/pi_regelkreis.dwk";

struct SurfacePictureCli : ::testing::Test {
  TestFolder folder{"tavo_surface_picture"};
  // Runs in a subfolder of its own (the grid files go into the working folder).
  ProgramRun run(const std::string& sub, std::vector<std::string> words) {
    const fs::path here = folder.path / sub;
    fs::create_directories(here);
    words.insert(words.begin(), {"surface", kLoop, "--in", "1,3", "--out", "7,3"});
    return RunProgramIn(std::string(TAVO_BINARY_DIR) + "/tavo-cli", words, here);
  }
};

TEST_F(SurfacePictureCli, PictureShowsTheVisibleLinesOfTheSameGrid) {
  const std::vector<std::string> view{"--sigma", "-0.5,0", "--freq", "0,0.5", "--n", "30", "--pole-limit", "5"};
  std::vector<std::string> withPicture = view;
  withPicture.insert(withPicture.end(), {"-o", "bild.png", "--segments", "lines.txt"});
  const ProgramRun drawn = run("drawn", withPicture);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const ProgramRun plain = run("plain", view);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // One computation for both: the grid files are the same bytes.
  for (const char* name : {"3DDATEN.DPL", "3D_dat.txt"})
    EXPECT_EQ(ReadFileBytes(folder.path / "drawn" / name), ReadFileBytes(folder.path / "plain" / name)) << name;

  QImage picture;
  ASSERT_TRUE(picture.load(QString::fromStdString((folder.path / "drawn" / "bild.png").string())));
  EXPECT_EQ(picture.width(), 1280);
  EXPECT_EQ(picture.height(), 1024);
  // Every drawn line starts on a painted pixel (a line paints its first pixel; frame and ticks
  // come later, in colours other than white).
  std::istringstream lines(ReadFileBytes(folder.path / "drawn" / "lines.txt"));
  int x1, y1, x2, y2, colour, count = 0, unpainted = 0;
  while (lines >> x1 >> y1 >> x2 >> y2 >> colour) {
    ++count;
    if (x1 < 0 || y1 < 25 || x1 >= 1280 || y1 >= 1024 - 25) continue;
    unpainted += (picture.pixel(x1, y1) & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(count, 30 * 29);
  EXPECT_EQ(unpainted, 0);
  // Between the status bars the background is white and the mesh black.
  int black = 0;
  for (int y = 30; y < 990; ++y)
    for (int x = 0; x < 1280; ++x) black += (picture.pixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(black, 5000);
  EXPECT_EQ(picture.pixel(1270, 500) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SurfacePictureCli, UnwritablePictureIsAUsageError) {
  const ProgramRun r = run("bad", {"--n", "3", "-o", "/nonexistent/dir/bild.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Bild nicht schreibbar"), std::string::npos) << r.err;
}

TEST_F(SurfacePictureCli, HelpListsThePictureOption) {
  const ProgramRun r = run("help", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("-o BILD.png"), std::string::npos);
}

}  // namespace
}  // namespace tavo
