// `tavo-cli surface` as a whole process in a folder of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frequency/surface_grid.h"
#include "plot/floating_horizon.h"
#include "plot/surface_projection.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Judges the surface command from outside by its exit status, its two output streams and the files
// it leaves in the working folder. RunIn puts the sub-command in front of the arguments and starts
// the program; the tests then read the grid and model files back as bytes. The segment test also
// repeats the drawing in its own process from the written grid and compares the two texts. Status
// 0 means success, 1 a diagram without a frequency response, and 2 a call that cannot be carried
// out.
const std::string kLoop = std::string(TAVO_SOURCE_DIR) + "/examples/pi_regelkreis.dwk";

// Runs the command with the folder as its working folder.
ProgramRun RunIn(const TestFolder& folder, std::vector<std::string> args) {
  // args is a copy, so the insertion leaves the caller's list as it was; BadCalls prints that list
  // afterwards.
  args.insert(args.begin(), "surface");
  return RunProgramIn(std::string(TAVO_BINARY_DIR) + "/tavo-cli", args, folder.path);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SurfaceCommand, DefaultsWriteTheGridFilesAndFrequDatWithTheSigmaLines) {
  TestFolder folder("tavo_surface_cli");
  const ProgramRun run = RunIn(folder, {kLoop, "--in", "1,3", "--out", "7,3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // By default the grid has 25 points per side; the file holds one record per point and nothing
  // else, so a header would break this size.
  EXPECT_EQ(fs::file_size(folder.path / kSurfaceBinaryFileName), 25u * 25u * kSurfaceRecordSize);
  const std::string text = ReadFileBytes(folder.path / kSurfaceTextFileName);
  EXPECT_EQ(Count(text, "\r\n"), 625u);
  EXPECT_EQ(text.substr(0, 26), "-4.000E+0000   0.000E+0000");
  const std::string model = ReadFileBytes(folder.path / "frequ.dat");
  // The two limits of the default sigma range, -4 and 0, must be the very last lines of the model
  // file.
  const std::string tail = "-4.00000000000000E+0000\r\n 0.00000000000000E+0000\r\n";
  // The sizes are unsigned: with a shorter file the subtraction below would wrap round and substr
  // would throw.
  ASSERT_GE(model.size(), tail.size());
  EXPECT_EQ(model.substr(model.size() - tail.size()), tail);
  EXPECT_EQ(text.substr(text.size() - 14), "    25    25\r\n");
  // The closed loop passes DC: |G| = 1 at the corner sigma = 0 (reached by addition, 9e-19), f = 0.
  EXPECT_NE(text.find(" 8.945E-0019   0.000E+0000   1.000E+0000     1    25\r\n"), std::string::npos);
}

// The example loop at s = 0, a pole of its PI controller that the loop cancels: |G| = 1, not the
// pole limit.
TEST(SurfaceCommand, ExampleLoopAtTheOriginIsOne) {
  TestFolder folder("tavo_surface_cli");
  // With two points per side sigma takes only -1 and 0, so the origin is frequency index 1 and
  // sigma index 2, the last two columns of the expected line.
  const ProgramRun run =
      RunIn(folder, {kLoop, "--in", "1,3", "--out", "7,3", "--sigma", "-1,0", "--freq", "0,1", "--n", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = ReadFileBytes(folder.path / kSurfaceTextFileName);
  EXPECT_NE(text.find(" 0.000E+0000   0.000E+0000   1.000E+0000     1     2\r\n"), std::string::npos) << text;
}

TEST(SurfaceCommand, SegmentsAreTheFirstPictureOfTheWrittenGrid) {
  TestFolder folder("tavo_surface_cli");
  const ProgramRun run = RunIn(folder, {kLoop, "--in", "1,3", "--out", "7,3", "--n", "12", "--sigma", "-2,0.5",
                                        "--freq", "0,1", "--pole-limit", "5", "--azimuth", "150", "--elevation",
                                        "30", "--segments", "lines.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  SurfaceView view;
  // The view must repeat the ranges and angles of the command line above, or the two pictures
  // differ. The points come from the command's own grid file, so a difference lies in the drawing,
  // not in the computed values.
  SetUpView(view, -2, 0.5L, 0, 1, 1279, 1023);
  view.Azimuth = 150;
  view.Elevation = 30;
  EyeFromAngles(view, true);
  SurfacePointFile points;
  std::string error;
  ASSERT_TRUE(OpenSurfacePoints(points, (folder.path / kSurfaceBinaryFileName).string(), 12, error));
  std::ostringstream want;
  DrawSurface(
      view, 12, [&](int32_t i, int32_t j) {
        const SurfaceRecord r = ReadSurfacePoint(points, i, j);
        return SurfacePoint3{r.x, r.y, r.z};
      },
      [&](const SurfaceSegment& s) { want << s.x1 << ' ' << s.y1 << ' ' << s.x2 << ' ' << s.y2 << ' ' << s.colour << '\n'; },
      nullptr);
  // The point callback cannot report a failed read, so the flag is looked at once the drawing is
  // done.
  EXPECT_FALSE(points.failed);
  const std::string got = ReadFileBytes(folder.path / "lines.txt");
  // Twelve points make a curve of 11 segments; more than that shows that the picture goes beyond
  // its first curve.
  EXPECT_GT(Count(got, "\n"), 11u);
  EXPECT_EQ(got, want.str());
  EXPECT_EQ(Count(got, " 6\n"), 11u);  // an even class: its first curve in colour 6
}

TEST(SurfaceCommand, UnrepresentableElementsAreReportedOnceEachAndNothingIsComputed) {
  TestFolder folder("tavo_surface_cli");
  std::string dwk = ReadFileBytes(kLoop);
  // Both lags become two-point controllers (kind 103).
  for (const char* line : {"G: PT1          5 3   1", "G: PT1          7 3   1"}) {
    const size_t at = dwk.find(line);
    // Without this stop, npos + 19 would wrap to 18 and the replacement would overwrite unrelated
    // text.
    ASSERT_NE(at, std::string::npos);
    // Offset 19 is where the four-character last column "   1" begins; " 103" has the same width,
    // so the line keeps its layout.
    dwk.replace(at + 19, 4, " 103");
  }
  WriteFileBytes(folder.path / "zweipunkt.dwk", dwk);
  const ProgramRun run = RunIn(folder, {"zweipunkt.dwk", "--in", "1,3", "--out", "3,3"});
  EXPECT_EQ(run.status, 1) << run.err;
  // Two messages for two changed blocks: the report must not repeat for further grid points.
  EXPECT_EQ(Count(run.err, "System nicht durch Frequenzgang darstellbar!"), 2u) << run.err;
  EXPECT_EQ(run.out, "System ist nicht durch Frequenzgang darstellbar,\nbzw. Block noch nicht implementiert!!! \n");
  EXPECT_FALSE(fs::exists(folder.path / kSurfaceBinaryFileName));
  EXPECT_FALSE(fs::exists(folder.path / "frequ.dat"));
}

TEST(SurfaceCommand, BadCallsExitWithTwo) {
  // The rows with a full set of arguments spoil one thing each, such as an empty range (0,0), a
  // reversed one (4,1) or a file that does not exist; the last two rows are incomplete calls.
  const std::vector<std::vector<std::string>> cases = {
      {kLoop, "--in", "1,3", "--out", "7,3", "--sigma", "0,0"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--freq", "4,1"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--n", "1"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--n", "5001"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--unit", "khz"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--pole-limit", "hoch"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--azimuth", "360"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--elevation", "0.4"},
      {kLoop, "--in", "1,3", "--out", "9,9"},
      {kLoop, "--in", "1,3", "--out", "7,3", "--segments", "no_such_folder/lines.txt"},
      {"missing.dwk", "--in", "1,3", "--out", "7,3"},
      {kLoop, "--in"},
      {},
  };
  for (const auto& args : cases) {
    // A folder per case keeps files written by one call away from the next.
    TestFolder folder("tavo_surface_cli");
    const ProgramRun run = RunIn(folder, args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_FALSE(run.err.empty()) << shown;
  }
}

TEST(SurfaceCommand, HelpIsGerman) {
  TestFolder folder("tavo_surface_cli");
  const ProgramRun run = RunIn(folder, {"--help"});
  EXPECT_EQ(run.status, 0);
  // Searching backwards from position 0 can match only at the start, so the help must open with
  // this line.
  EXPECT_EQ(run.out.rfind("Aufruf: tavo-cli surface DATEI.dwk", 0), 0u);
  // The literal is split because the c after \xBC is itself a hex digit and would be read as part
  // of the escape.
  EXPECT_NE(run.out.find("R\xC3\xBC" "ckgabewert"), std::string::npos);  // UTF-8
}

}  // namespace
}  // namespace tavo
