/*
 * Checks the command text ScriptPlotSink writes, the numbering of script files, and recording
 * through a PlotLayer. OpenPlotScript picks the next free number and turns the layer's output from
 * the screen to the file, StartScriptLayer begins numbered layers in it, and ClosePlotScript turns
 * output back to the screen. Expected texts are compared byte for byte, including trailing blanks
 * and the CR LF at the end of each line.
 */
#include "plot/script_sink.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plot/plot_layer.h"
#include "plot/plot_scripts.h"
#include "plot/tick_scaling.h"
#include "plot/recording_sink.h"
#include "support/test_files.h"

namespace tavo {
namespace {

// The sink is built from out and metrics, and members are constructed in the order they are
// declared, so both have to stand before it.
class ScriptSinkTest : public ::testing::Test {
 protected:
  std::ostringstream out;
  FixedTextMetrics metrics{799, 599};
  ScriptPlotSink sink{out, metrics, kDefaultAcadDialect};
  void SetUp() override { sink.SetTextStyle(3, 0, 11); }  // TextHeight("9") = 16
};

// Numbers have four decimals and keep their sign. One blank ends the LINIE and LAYER lines, two
// end SOLID.
TEST_F(ScriptSinkTest, LinesTrianglesAndLayersAsBytes) {
  sink.Line({5, 12}, {123, -4});
  sink.FilledTriangle({1, 2}, {3, 4}, {5, 6});
  sink.BeginLayer("3");
  EXPECT_EQ(out.str(),
            "LINIE 5.0000,12.0000 123.0000,-4.0000 \r\n"
            "SOLID 1.0000,2.0000 3.0000,4.0000 5.0000,6.0000  \r\n"
            "LAYER NE 3 SE 3 \r\n");
}

TEST_F(ScriptSinkTest, TextJustificationLettersAndHeight) {
  // Height 16 * 12 / 11 = 17.4545; hanging text is lowered by the height, middle text by half.
  struct Case { int h, v; const char* line; };
  // Top gives 200 - 17.4545 = 182.5455, middle 200 - 8.7273 = 191.2727. Centred middle text is the
  // exception: it has a letter of its own, M, and is not lowered. Left-aligned text has a blank in
  // place of the letter, which makes three blanks in a row.
  const Case cases[] = {
      {TextCentre, TextTop, "TEXT Z 100.0000,182.5455 17.4545 0.0000 25"},
      {TextRight, TextMiddle, "TEXT R 100.0000,191.2727 17.4545 0.0000 25"},
      {TextCentre, TextMiddle, "TEXT M 100.0000,200.0000 17.4545 0.0000 25"},
      {TextCentre, TextBottom, "TEXT Z 100.0000,200.0000 17.4545 0.0000 25"},
      {TextLeft, TextTop, "TEXT   100.0000,182.5455 17.4545 0.0000 25"},
      {TextLeft, TextMiddle, "TEXT   100.0000,191.2727 17.4545 0.0000 25"},
      {TextRight, TextBottom, "TEXT R 100.0000,200.0000 17.4545 0.0000 25"},
  };
  for (const Case& c : cases) {
    out.str("");
    sink.Text({100, 200}, c.h, c.v, "25");
    EXPECT_EQ(out.str(), std::string(c.line) + "\r\n");
  }
}

// The dialect is compared exactly, case included: "acadlt_2000" gets LINIENTP like an unknown or
// empty name.
TEST(ScriptLineType, DialectChoosesTheCommandWord) {
  struct Case { const char* dialect; PlotLineType type; const char* letter; const char* line; };
  const Case cases[] = {
      {"ACADLT_2000", PlotLineType::Dotted, "s", "LINIENTYP s PUNKT "},
      {"ACADLT_2000", PlotLineType::Solid, "s", "LINIENTYP s AUSGEZOGEN "},
      {"ACAD_R14", PlotLineType::Dotted, "s", "LINIENTP s PUNKT "},
      {"", PlotLineType::Solid, "S", "LINIENTP S AUSGEZOGEN "},
      {"acadlt_2000", PlotLineType::Solid, "s", "LINIENTP s AUSGEZOGEN "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineTypeLine(c.dialect, c.type, c.letter), c.line);
    std::ostringstream out;
    FixedTextMetrics metrics(100, 100);
    ScriptPlotSink sink(out, metrics, c.dialect);
    sink.SetLineType(c.type);
    // The sink writes the small letter, so a case with "S" can be checked through LineTypeLine
    // alone. The line end is added by the sink; LineTypeLine returns the text without it.
    if (std::string(c.letter) == "s") {
      EXPECT_EQ(out.str(), std::string(c.line) + "\r\n");
    }
  }
}

// The next number is one above the highest present, not the first gap: with 0, 1 and 4 it is 5.
// Numbers are compared by value, since as text 100 would sort before 99.
TEST(PlotScriptNames, NumberingInTheDirectory) {
  TestFolder dir("plot_script_names");
  EXPECT_EQ(NextPlotScriptName("TAV_BA", dir.path), "TAV_BA0.SCR");
  WriteFileBytes(dir.path / "TAV_BA0.SCR", "");
  EXPECT_EQ(NextPlotScriptName("TAV_BA", dir.path), "TAV_BA1.SCR");
  WriteFileBytes(dir.path / "tav_ba4.scr", "");  // names match without regard to case
  WriteFileBytes(dir.path / "TAV_BAX.SCR", "");  // not a number: does not count
  WriteFileBytes(dir.path / "TAV_OK9.SCR", "");  // another base
  WriteFileBytes(dir.path / "TAV_BA7.TXT", "");
  EXPECT_EQ(NextPlotScriptName("TAV_BA", dir.path), "TAV_BA5.SCR");
  EXPECT_EQ(NextPlotScriptName("TAV_OKAY", dir.path), "TAV_OK10.SCR");  // first six characters
  WriteFileBytes(dir.path / "TAV_BP99.SCR", "");
  EXPECT_EQ(NextPlotScriptName("TAV_BP", dir.path), "TAV_BP100.SCR");
  WriteFileBytes(dir.path / "TAV_BP100.SCR", "");
  EXPECT_EQ(NextPlotScriptName("TAV_BP", dir.path), "TAV_BP101.SCR");  // past two digits too
}

// Attaches a recording screen, so a test can tell whether output went there or into a script. The
// layer is declared last and so is destroyed before the screen and the folder it works with.
class RecordingTest : public ::testing::Test {
 protected:
  TestFolder dir{"plot_recording"};
  RecordingPlotSink screen{799, 599};
  PlotLayer layer;
  void SetUp() override { layer.screen = &screen; }
};

TEST_F(RecordingTest, FramesAndLinesGoToTheNumberedScriptsNotTheScreen) {
  ASSERT_TRUE(OpenPlotScript(layer, kMagnitudeScriptBase, dir.path));
  EXPECT_TRUE(layer.ScriptRecording);
  EXPECT_TRUE(ScriptOutput(layer));
  DecadeMagnitudeFrame(layer, {0, 0, 1, 1}, -2, 1, -40, 20);
  StartScriptLayer(layer);
  // x counts decades here: -2 and 1 are the two ends of the axis, which is why the expected pixels
  // below use u = 0 and u = 1.
  WorldLine(layer, -2, 0, 1, -20);
  StartScriptLayer(layer);
  EXPECT_EQ(screen.CallCount(), 0u);
  // The script is closed before it is read, so that what was written has reached the file.
  ASSERT_TRUE(ClosePlotScript(layer));
  EXPECT_FALSE(layer.ScriptRecording);

  const std::string text = ReadFileBytes(dir.path / "TAV_BA0.SCR");
  // rfind with position 0 can match only at the start, so this asks whether the script begins with
  // the solid line type followed by a line.
  EXPECT_EQ(text.rfind("LINIENTYP s AUSGEZOGEN \r\nLINIE ", 0), 0u);
  EXPECT_NE(text.find("SOLID "), std::string::npos);
  EXPECT_NE(text.find("LINIENTYP s PUNKT \r\n"), std::string::npos);
  EXPECT_NE(text.find("TEXT Z "), std::string::npos);
  const size_t first = text.find("LAYER NE 1 SE 1 \r\n"), second = text.find("LAYER NE 2 SE 2 \r\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  // The world line between the layers, in script pixels (y upward).
  const PlotPixel a = ScriptPixel(layer.mapping, 0, FrameV(layer.frame, 0));
  const PlotPixel b = ScriptPixel(layer.mapping, 1, FrameV(layer.frame, -20));
  const std::string line = "LINIE " + StrReal(a.x, 6, 4) + "," + StrReal(a.y, 6, 4) + " " + StrReal(b.x, 6, 4) +
                           "," + StrReal(b.y, 6, 4) + " \r\n";
  // 18 is the length of the first layer line with its CR LF. Comparing the whole stretch up to the
  // second layer also shows that nothing but the one line was written between them.
  EXPECT_EQ(text.substr(first + 18, second - first - 18), line);

  // The next script of the base gets the next number and starts its layers at 1 again; the screen
  // is drawn on once recording is over.
  ASSERT_TRUE(OpenPlotScript(layer, kMagnitudeScriptBase, dir.path));
  StartScriptLayer(layer);
  ClosePlotScript(layer);
  EXPECT_NE(ReadFileBytes(dir.path / "TAV_BA1.SCR").find("LAYER NE 1 SE 1 "), std::string::npos);
  WorldLine(layer, -2, 0, 1, -20);
  EXPECT_EQ(screen.lines.size(), 1u);
  StartScriptLayer(layer);  // not recording: nothing
  EXPECT_TRUE(screen.layers.empty());
}

// The folder "missing" does not exist. A failed open leaves the layer not recording, with the
// reason in fileError, and later lines still reach the screen.
TEST_F(RecordingTest, AScriptThatCannotBeMadeIsReported) {
  EXPECT_FALSE(OpenPlotScript(layer, kLocusScriptBase, dir.path / "missing"));
  EXPECT_FALSE(layer.ScriptRecording);
  EXPECT_FALSE(layer.fileError.empty());
  WorldLine(layer, 0, 0, 1, 1);
  EXPECT_EQ(screen.lines.size(), 1u);
}

// 999999999 is the last number given out. A longer number in the folder counts as higher still, so
// the result is an empty name and not a smaller number that happens to be free.
TEST_F(RecordingTest, NumbersEndAtTheHighestAndNeverReuseALongerOne) {
  struct Case {
    const char* existing;
    const char* next;  // empty: no number left
  };
  const Case cases[] = {{"TAV_OK999999998.SCR", "TAV_OK999999999.SCR"},
                        {"TAV_OK999999999.SCR", ""},
                        {"TAV_OK1000000000.SCR", ""},
                        {"TAV_OK123456789012345.SCR", ""}};
  for (const Case& c : cases) {
    // A new folder for each case, as a file left from the case before would raise the highest
    // number.
    TestFolder folder("plot_script_numbers");
    WriteFileBytes(folder.path / c.existing, "keep");
    EXPECT_EQ(NextPlotScriptName("TAV_OK", folder.path), c.next) << c.existing;
    PlotLayer l;
    l.screen = &screen;
    // The open has to succeed exactly when a next name is expected.
    EXPECT_EQ(OpenPlotScript(l, kLocusScriptBase, folder.path), *c.next != '\0') << c.existing;
    if (*c.next == '\0') {
      EXPECT_NE(l.fileError.find("999999999"), std::string::npos) << l.fileError;
    }
    ClosePlotScript(l);
    // The old content shows that opening did not write over the existing script.
    EXPECT_EQ(ReadFileBytes(folder.path / c.existing), "keep") << c.existing;
  }
}

// The second open has to find number 0 taken while the first script is still open, and so gets 1.
// The layer line must then appear in the first file alone, even though the second is closed before
// it.
TEST_F(RecordingTest, TwoScriptsOpenAtOnceGetNumbersOfTheirOwn) {
  PlotLayer other;
  other.screen = &screen;
  ASSERT_TRUE(OpenPlotScript(layer, kLocusScriptBase, dir.path));
  ASSERT_TRUE(OpenPlotScript(other, kLocusScriptBase, dir.path));
  EXPECT_NE(layer.scriptPath, other.scriptPath);
  StartScriptLayer(layer);
  ASSERT_TRUE(ClosePlotScript(other));
  ASSERT_TRUE(ClosePlotScript(layer));
  EXPECT_NE(ReadFileBytes(dir.path / "TAV_OK0.SCR").find("LAYER NE 1 SE 1 "), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir.path / "TAV_OK1.SCR").find("LAYER NE 1 SE 1 "), std::string::npos);
}

}  // namespace
}  // namespace tavo
