// `tavo-cli freq --png --script`: the window's three plots as PNG and as numbered scripts, drawn by
// tavo-pictures from the same computation as the CSV.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "support/diagram_cells.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlotNames[] = {"-locus.png", "-magnitude.png", "-phase.png"};
constexpr const char* kScriptNames[] = {"TAV_OK", "TAV_BA", "TAV_BP"};

struct FreqPicturesCli : ::testing::Test {
  TestFolder folder{"tavo_freq_pictures"};

  // A PT1 lag (K 1, T 1) marked as input and output, or with a two-point controller beside it.
  std::string diagram(bool refused = false) {
    Diagram g;
    ResetDiagram(g);
    PlaceBlock(g, 2, 2, KindPT1, 1, 1);
    if (refused) Element(g, 4, 4).kind = KindTwoPoint;
    g.FreqInputCell = g.FreqOutputCell = {2, 2};
    const fs::path p = folder.path / (refused ? "refused.dwk" : "pt1.dwk");
    std::string error;
    EXPECT_TRUE(WriteDiagramFile(g, p.string(), error)) << error;
    return p.string();
  }
  // Runs in a subfolder of its own: frequ.dat and the scripts go into the working folder.
  ProgramRun run(const std::string& sub, std::vector<std::string> words) {
    const fs::path here = folder.path / sub;
    fs::create_directories(here);
    words.insert(words.begin(), "freq");
    return RunProgramIn(std::string(TAVO_BINARY_DIR) + "/tavo-cli", words, here);
  }
  static int LineCount(const std::string& text, const std::string& start) {
    int n = 0;
    for (size_t p = 0; (p = text.find(start, p)) != std::string::npos; p += start.size())
      n += p == 0 || text[p - 1] == '\n';
    return n;
  }
};

TEST_F(FreqPicturesCli, PlotsAndScriptsComeFromTheSameSweepAsTheCsv) {
  const std::string file = diagram();
  const std::string prefix = (folder.path / "drawn" / "pt1").string();
  const ProgramRun drawn = run("drawn", {file, "--points", "100", "--png", prefix, "--script"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const ProgramRun plain = run("plain", {file, "--points", "100"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(drawn.out, plain.out);
  EXPECT_EQ(ReadFileBytes(folder.path / "drawn" / "frequ.dat"), ReadFileBytes(folder.path / "plain" / "frequ.dat"));

  std::vector<QImage> pictures;
  for (const char* name : kPlotNames) {
    SCOPED_TRACE(name);
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(prefix + name)));
    EXPECT_EQ(picture.width(), 1280);
    EXPECT_EQ(picture.height(), 1024);
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) black += (picture.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(black, 2000);
    pictures.push_back(picture);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);

  // Each script holds its frame and one line per pair of neighbouring points, on a layer of its own.
  for (const char* base : kScriptNames) {
    SCOPED_TRACE(base);
    const std::string script = ReadFileBytes(folder.path / "drawn" / (std::string(base) + "0.SCR"));
    EXPECT_GE(LineCount(script, "LINIE "), 100);
    EXPECT_GE(LineCount(script, "LAYER NE "), 1);
  }
  EXPECT_FALSE(fs::exists(folder.path / "plain" / "TAV_OK0.SCR"));
}

TEST_F(FreqPicturesCli, EachOptionAloneAndTheNextScriptNumbers) {
  const std::string file = diagram();
  const ProgramRun first = run("scripts", {file, "--points", "20", "--script"});
  ASSERT_EQ(first.status, 0) << first.err;
  const ProgramRun second = run("scripts", {"--script", file, "--points", "20"});
  ASSERT_EQ(second.status, 0) << second.err;
  for (const char* base : kScriptNames)
    for (const char* n : {"0", "1"}) EXPECT_TRUE(fs::exists(folder.path / "scripts" / (std::string(base) + n + ".SCR")));
  for (const fs::directory_entry& e : fs::directory_iterator(folder.path / "scripts"))
    EXPECT_NE(e.path().extension(), ".png") << e.path();

  const std::string prefix = (folder.path / "png" / "nur").string();
  const ProgramRun png = run("png", {file, "--points", "20", "--png", prefix});
  ASSERT_EQ(png.status, 0) << png.err;
  for (const char* name : kPlotNames) EXPECT_TRUE(fs::exists(prefix + name)) << name;
  EXPECT_FALSE(fs::exists(folder.path / "png" / "TAV_OK0.SCR"));
}

TEST_F(FreqPicturesCli, FailuresAndRefusals) {
  const std::string file = diagram();
  // A folder that does not exist: the CSV is written, the pictures are reported, exit 2.
  const std::string lost = (folder.path / "fehlt" / "bild").string();
  const ProgramRun unwritable = run("lost", {file, "--points", "10", "--png", lost});
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.out.find("f,omega,re,im,db,phase\n"), std::string::npos);
  EXPECT_NE(unwritable.err.find(lost + "-locus.png"), std::string::npos) << unwritable.err;

  // An element without a frequency response: the message once, no model, no picture.
  const std::string refusedPrefix = (folder.path / "refused" / "bild").string();
  const ProgramRun refused = run("refused", {diagram(true), "--png", refusedPrefix, "--script"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "System nicht durch Frequenzgang darstellbar!\n");
  EXPECT_FALSE(fs::exists(refusedPrefix + "-locus.png"));
  EXPECT_FALSE(fs::exists(folder.path / "refused" / "TAV_OK0.SCR"));

  // Bad words are refused by the same checks as without pictures.
  const std::vector<std::string> bad[] = {{file, "--png"}, {file, "--png", ""}, {file, "--points", "1", "--script"},
                                          {file, "--script", "extra"}};
  for (const auto& words : bad) {
    const ProgramRun r = run("bad", words);
    EXPECT_EQ(r.status, 2) << words.back();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    EXPECT_FALSE(fs::exists(folder.path / "bad" / "frequ.dat"));
  }

  const ProgramRun help = run("help", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--png PR\xC3\x84" "FIX"), std::string::npos);
  EXPECT_NE(help.out.find("--script"), std::string::npos);
}

}  // namespace
}  // namespace tavo
