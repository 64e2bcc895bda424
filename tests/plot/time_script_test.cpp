/*
 * Checks the recording of time curves and its conversion into a drawing script. OpenTimeScriptTemp
 * starts a temporary file with the layer commands of each output, WriteTimeScriptLines appends
 * curve pieces tagged with their output number, and ConvertTimeScript turns the recording into
 * axes followed by the curves grouped by output. The steps share one PlotLayer, which holds the
 * recording, the frame, the pixel mapping and the last file error. Conversion depends on a
 * recording begun through the same layer; without one it fails and leaves no script.
 */
#include "plot/time_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "plot/plot_layer.h"
#include "plot/tick_scaling.h"
#include "support/test_files.h"

namespace tavo {
namespace {

// Outer blanks are dropped and each inner blank becomes one underscore, so two blanks give two. A
// label with nothing left falls back to the output number, and bytes above 127 pass through
// unchanged.
TEST(TimeScript, LayerNamesFromLabels) {
  struct Case { const char* label; int32_t n; const char* name; };
  const Case cases[] = {
      {"Regel groesse   ", 1, "Regel_groesse"}, {"", 1, "1"},          {"     ", 3, "3"},
      {"  a b  c ", 2, "a_b__c"},               {"x", 5, "x"},         {"\xe4u\xdf", 1, "\xe4u\xdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeScriptLayerName(c.label, c.n), c.name) << c.label;
}

// Index 16 and -1 lie outside the table and give the same number as index 0.
TEST(TimeScript, ColourNumbers) {
  const int expected[] = {250, 154, 82, 134, 14, 224, 54, 8, 9, 5, 3, 4, 1, 6, 2, 7, 250};
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(AcadColorNumber(i), expected[i]) << i;
  EXPECT_EQ(AcadColorNumber(-1), 250);
}

TEST(TimeScript, NamesGiven) {
  EXPECT_FALSE(IsScriptNameGiven(""));
  EXPECT_FALSE(IsScriptNameGiven("   "));
  EXPECT_TRUE(IsScriptNameGiven("  a.scr"));
}

// The layer only points to the metrics, so both live in the fixture. Of the two blocks, the first
// has a label with an inner and a trailing blank, and the second a blank label that must be named
// by its number 2.
class TimeScriptTest : public ::testing::Test {
 protected:
  TestFolder dir{"time_script"};
  FixedTextMetrics metrics{799, 599};
  PlotLayer layer;
  std::vector<TimeScriptBlock> blocks = {{"Soll wert ", 12}, {"  ", 2}};
  ScriptPieceLines lines;
  void SetUp() override { layer.metrics = &metrics; }
};

// The colour numbers in the file come from the blocks: 12 becomes 1 and 2 becomes 82.
TEST_F(TimeScriptTest, TempFileLayersAndPieces) {
  ASSERT_TRUE(OpenTimeScriptTemp(layer, dir.path, blocks));
  // Slot 1 stays empty between two used slots, so the expected text also shows that empty lines
  // are skipped and the order is kept. Writing clears the slots for the next piece.
  FormatPieceLine(lines[0], 0, 0, 1.5f, 0.25f);
  FormatPieceLine(lines[2], 1.5f, 0.25f, 3, -0.5f);
  WriteTimeScriptLines(layer, 2, lines);
  for (const ScriptPieceLine& l : lines) EXPECT_TRUE(l.empty());
  ASSERT_TRUE(CloseTimeScriptTemp(layer));
  // Each piece carries the output number in four columns, then a blank and four coordinates of ten
  // columns with four decimals. Lines end in CR LF.
  EXPECT_EQ(ReadFileBytes(dir.path / "TVCRTSCR.tmp"),
            "   1 LAYER NE Soll_wert SE Soll_wert \r\n"
            "   1 LAYER FA 1\r\n"
            "   1 LAYER LS 0.35\r\n"
            "   2 LAYER NE 2 SE 2 \r\n"
            "   2 LAYER FA 82\r\n"
            "   2 LAYER LS 0.35\r\n"
            "   2     0.0000    0.0000    1.5000    0.2500\r\n"
            "   2     1.5000    0.2500    3.0000   -0.5000\r\n");
}

// Builds the expected line from the layer's own frame and mapping, so it must be called after the
// conversion has set them. It checks the coordinates' path into the script, not the mapping
// itself.
std::string ExpectedLinie(PlotLayer& layer, float x1, float y1, float x2, float y2) {
  const PlotFrame& f = layer.frame;
  const PlotPixel a = ScriptPixel(layer.mapping, FrameU(f, x1), FrameV(f, y1));
  const PlotPixel b = ScriptPixel(layer.mapping, FrameU(f, x2), FrameV(f, y2));
  return "LINIE " + StrReal(a.x, 1, 5) + "," + StrReal(a.y, 1, 5) + " " + StrReal(b.x, 1, 5) + "," +
         StrReal(b.y, 1, 5) + " \r\n";
}

TEST_F(TimeScriptTest, ConversionWritesAxesThenEachOutputWithItsLayer) {
  ASSERT_TRUE(OpenTimeScriptTemp(layer, dir.path, blocks));
  // Output 2's piece comes first in the temp file but is written after output 1's.
  FormatPieceLine(lines[0], 15, 0.7f, 30, 1.4f);
  WriteTimeScriptLines(layer, 2, lines);
  FormatPieceLine(lines[0], 0, 0, 15, 0.7f);
  FormatPieceLine(lines[1], 15, 0.7f, 27.5f, 0.35f);
  WriteTimeScriptLines(layer, 1, lines);
  // The conversion closes the temp file itself.
  const std::filesystem::path script = dir.path / "kurve.scr";
  // The axes are scaled to round numbers: 27.5 gives six steps of 5 and so a range of 30, and 1.3
  // gives seven steps of 0.2 and so 1.4.
  ASSERT_TRUE(ConvertTimeScript(layer, script, 0, 27.5f, 1.3f));
  // The conversion draws the axes through the same layer, so its script state must be switched off
  // again afterwards.
  EXPECT_FALSE(layer.ScriptConversion);
  EXPECT_FALSE(ScriptOutput(layer));
  EXPECT_FLOAT_EQ(layer.frame.xRange, 30);
  EXPECT_FLOAT_EQ(layer.frame.yRange, 1.4f);
  EXPECT_EQ(layer.frame.xAxisAt, 0);

  const std::string text = ReadFileBytes(script);
  const std::string head =
      "LINIENTYP S AUSGEZOGEN \r\n\r\nLAYER NE Koordinatensystem SE Koordinatensystem \r\nLINIENTYP s AUSGEZOGEN \r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // The layer name and settings of an output precede its own pieces, and the two pieces of output
  // 1 keep the order in which they were recorded.
  const std::string tail = "LAYER NE Soll_wert SE Soll_wert \r\nLAYER FA 1\r\n \r\nLAYER LS 0.35\r\n \r\n" +
                           ExpectedLinie(layer, 0, 0, 15, 0.7f) + ExpectedLinie(layer, 15, 0.7f, 27.5f, 0.35f) +
                           "LAYER NE 2 SE 2 \r\nLAYER FA 82\r\n \r\nLAYER LS 0.35\r\n \r\n" +
                           ExpectedLinie(layer, 15, 0.7f, 30, 1.4f);
  // The sizes are unsigned, so a text shorter than the tail would wrap around in the subtraction
  // below.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // The axes in between: labels and the grid.
  const std::string axes = text.substr(head.size(), text.size() - tail.size() - head.size());
  EXPECT_NE(axes.find("TEXT Z "), std::string::npos);
  EXPECT_NE(axes.find(" 25\r\n"), std::string::npos);
  EXPECT_NE(axes.find("LINIENTYP s PUNKT "), std::string::npos);
}

// A negative factor spans the range from -1.3 to 1.3, which scales to -1.5 .. 1.5. The zero line
// then lies at 1.5 / 3 = 0.5 of the height.
TEST_F(TimeScriptTest, NegativeFactorGivesASymmetricRangeAndTheOtherDialect) {
  layer.AcadDialect = "ACAD2000";
  ASSERT_TRUE(OpenTimeScriptTemp(layer, dir.path, blocks));
  const std::filesystem::path script = dir.path / "sym.scr";
  ASSERT_TRUE(ConvertTimeScript(layer, script, 10, 20, -1.3f));
  EXPECT_FLOAT_EQ(layer.frame.yOrigin, -1.5f);
  EXPECT_FLOAT_EQ(layer.frame.yOrigin + layer.frame.yRange, 1.5f);
  EXPECT_FLOAT_EQ(layer.frame.xAxisAt, 0.5f);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. The second dialect spells the line type command LINIENTP.
  EXPECT_EQ(ReadFileBytes(script).rfind("LINIENTP S AUSGEZOGEN \r\n\r\n", 0), 0u);
}

TEST_F(TimeScriptTest, ARecordingThatCannotBeginRecordsNothingAndAStaleOneIsNeverConverted) {
  // Another run's recording under the name: this run did not record, so nothing is converted.
  WriteFileBytes(dir.path / kTimeScriptTempName, "   1 LAYER NE fremd SE fremd \r\n");
  const std::filesystem::path script = dir.path / "stale.scr";
  // No recording has been opened on this layer, so the file under the expected name must be
  // ignored, however well it is formed.
  EXPECT_FALSE(ConvertTimeScript(layer, script, 0, 1, 1));
  EXPECT_FALSE(std::filesystem::exists(script));
  EXPECT_FALSE(layer.fileError.empty());
  // A folder of that name cannot be recorded into.
  TestFolder other("time_script_folder");
  std::filesystem::create_directory(other.path / kTimeScriptTempName);
  EXPECT_FALSE(OpenTimeScriptTemp(layer, other.path, blocks));
  EXPECT_NE(layer.fileError.find("ist ein Verzeichnis"), std::string::npos) << layer.fileError;
  // After the failed opening there is still nothing to convert.
  EXPECT_FALSE(ConvertTimeScript(layer, script, 0, 1, 1));
  EXPECT_FALSE(std::filesystem::exists(script));
  // This run's recording is converted even when the name has been taken over since.
  ASSERT_TRUE(OpenTimeScriptTemp(layer, dir.path, blocks));
  ASSERT_TRUE(CloseTimeScriptTemp(layer));
  // The file is removed and created anew instead of being overwritten, so the name now leads to a
  // different file. The conversion must therefore reach its recording by something other than the
  // name.
  std::filesystem::remove(dir.path / kTimeScriptTempName);  // another run puts its own file there
  WriteFileBytes(dir.path / kTimeScriptTempName, "   1 LAYER NE fremd SE fremd \r\n");
  ASSERT_TRUE(ConvertTimeScript(layer, script, 0, 1, 1)) << layer.fileError;
  const std::string text = ReadFileBytes(script);
  EXPECT_NE(text.find("LAYER NE Soll_wert SE Soll_wert "), std::string::npos);
  EXPECT_EQ(text.find("fremd"), std::string::npos);
}

// The path is set by hand without a recording. The failed conversion must leave an error text and
// reset its state, and opening must not create the missing folder by itself.
TEST_F(TimeScriptTest, MissingTempFileIsReported) {
  layer.timeTempPath = dir.path / "gone" / "TVCRTSCR.tmp";
  EXPECT_FALSE(ConvertTimeScript(layer, dir.path / "x.scr", 0, 1, 1));
  EXPECT_FALSE(layer.fileError.empty());
  EXPECT_FALSE(layer.ScriptConversion);
  EXPECT_FALSE(OpenTimeScriptTemp(layer, dir.path / "gone", blocks));
}

}  // namespace
}  // namespace tavo
