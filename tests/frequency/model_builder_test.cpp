// The model builder over diagrams written by the program's own writer.
#include "frequency/model_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frequency_fixture.h"

namespace tavo {
namespace {

// Writes small diagrams as file text, lets BuildFrequencyModel read them back and checks the
// blocks, their sources and the messages. Block 1 is the test input, the elements follow in file
// order, and the output element is taken out of that order and put last. A source is the number of
// another block, negative when the connection subtracts. A refused diagram returns false and says
// why through the callback. TranslateElement, which turns one element into a code and
// coefficients, is also tested alone.
TEST(ModelBuilderTest, TranslationTable) {
  struct Case {
    int kind;
    int32_t code;
    double count, c1, c2, c3;
  };
  // Parameters 1.5, 2.5, 3.5 in the order of the file.
  const Case cases[] = {
      {KindPT1, CodePT1, 2, 2.5, 1.5, 0},       {KindP, CodeP, 1, 1.5, 0, 0},
      {KindPNoGuard, CodeP, 1, 1.5, 0, 0},      {KindI, CodeI, 1, 1.5, 0, 0},
      {KindDeadTime, CodeDeadTime, 2, 1, 1.5, 0}, {KindD, CodeD, 1, 1.5, 0, 0},
      {KindPID, CodePID, 3, 1.5, 2.5, 3.5},     {KindSampleHold, CodeSampleHold, 1, 1.5, 0, 0},
      {KindPI, CodePI, 3, 1.5, 2.5, 0},         {KindPD, CodePD, 3, 1.5, 2.5, 0},
      {KindBandPass, CodeBandPass, 3, 1.5, 2.5, 3.5}, {KindBandStop, CodeBandStop, 3, 1, 2.5, 3.5},
  };
  // The coefficients are not always the file's parameters in order: PT1 swaps its two (1.5, 2.5
  // becomes 2.5, 1.5), the dead time puts a fixed 1 in front, and the band stop replaces its first
  // parameter by 1. PI and PD count three coefficients with the third left at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ModelBlock b;
    ASSERT_TRUE(TranslateElement({1, 1, c.kind, 1.5, 2.5, 3.5}, b));
    EXPECT_EQ(b.Code, c.code);
    // Index 0 holds the number of coefficients; the values start at 1.
    EXPECT_EQ(b.Coefficients[0], c.count);
    EXPECT_EQ(b.Coefficients[1], c.c1);
    EXPECT_EQ(b.Coefficients[2], c.c2);
    EXPECT_EQ(b.Coefficients[3], c.c3);
    for (int k = 4; k <= 6; ++k) EXPECT_EQ(b.Coefficients[k], 0);
  }
  for (int kind : std::initializer_list<int>{KindDA, KindILimited, KindTwoPoint, KindBacklashLeft, KindBacklashRight, 0, 200}) {
    ModelBlock b;
    EXPECT_FALSE(TranslateElement({1, 1, kind, 1, 1, 1}, b)) << kind;
    // A refused element leaves the code at CodeNone, so it cannot pass for a usable block.
    EXPECT_EQ(b.Code, CodeNone);
  }
}

TEST(ModelBuilderTest, LoopWithBlocksInFileOrderAndOutputLast) {
  // PI (1,1) -> PT1 (2,1) -> PT1 (3,1), fed back negatively; input at the PI, output at (2,1).
  DiagramSketch d;
  d.element(1, 1, KindPI, 2, 3).element(2, 1, KindPT1, 0.5, 4).element(3, 1, KindPT1, 0.1, 1);
  d.connect(1, 1, 2, 1).connect(2, 1, 3, 1).connect(3, 1, 1, 1, true);
  BuildOutcome r = BuildFrom(d, {1, 1}, {2, 1});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.empty());
  const FrequencyModel& m = *r.model;
  EXPECT_EQ(m.BlockCount, 4);
  EXPECT_EQ(m.OutputBlock, 4);
  // Block 2 = PI (1,1), block 3 = PT1 (3,1), block 4 = the output PT1 (2,1).
  EXPECT_EQ(m.Blocks[1].Code, CodeInput);
  EXPECT_EQ(m.Blocks[1].InputCount, 1);
  // The input block names itself as its only source.
  EXPECT_EQ(m.Blocks[1].Sources[1], 1);
  EXPECT_EQ(m.Blocks[2].Code, CodePI);
  ASSERT_EQ(m.Blocks[2].InputCount, 2);
  EXPECT_EQ(m.Blocks[2].Sources[1], -3);  // the connection first, the test input after it
  EXPECT_EQ(m.Blocks[2].Sources[2], 1);
  EXPECT_EQ(m.Blocks[3].Code, CodePT1);
  EXPECT_EQ(m.Blocks[3].Coefficients[1], 1);
  ASSERT_EQ(m.Blocks[3].InputCount, 1);
  // A source may have a higher number than the block it feeds, because the output is moved to the
  // end. The loop runs 2, 4, 3 and back to 2, so whoever evaluates the model cannot count on
  // sources coming first.
  EXPECT_EQ(m.Blocks[3].Sources[1], 4);
  // The file has 0.5 before 4; the translation swaps them.
  EXPECT_EQ(m.Blocks[4].Coefficients[1], 4);
  EXPECT_EQ(m.Blocks[4].Coefficients[2], 0.5);
  ASSERT_EQ(m.Blocks[4].InputCount, 1);
  EXPECT_EQ(m.Blocks[4].Sources[1], 2);
}

TEST(ModelBuilderTest, RefusedKindsAreReportedOnceEachEvenOffThePath) {
  DiagramSketch d;
  d.element(1, 1, KindP, 1).element(2, 1, KindP, 1);
  // The last call overwrites the P element set at (2,1) above, which makes the output itself a
  // refused kind.
  d.element(5, 5, KindTwoPoint).element(6, 6, KindBacklashLeft).element(7, 7, KindDA, 300).element(2, 1, KindILimited);
  d.connect(1, 1, 2, 1);
  BuildOutcome r = BuildFrom(d, {1, 1}, {2, 1});
  EXPECT_FALSE(r.ok);
  // Three off the path, and the output element itself.
  ASSERT_EQ(r.messages.size(), 4u);
  for (const std::string& m : r.messages) EXPECT_EQ(m, kUnrepresentableMessage);
}

TEST(ModelBuilderTest, SourcesAreNoBlocksAndOffPathElementsHaveNoInfluence) {
  DiagramSketch d;
  d.element(1, 1, KindP, 2).source(1, 1, SignalStep).element(4, 4, KindPT1, 1, 1).element(2, 1, KindP, 3);
  d.source(3, 3, SignalSine);
  d.connect(1, 1, 2, 1).connect(3, 3, 2, 1);  // the second starts at a cell without an element
  BuildOutcome r = BuildFrom(d, {1, 1}, {2, 1});
  ASSERT_TRUE(r.ok);
  const FrequencyModel& m = *r.model;
  // The input block and three elements. The two sources add no block, while (4,4) gets one
  // although nothing is connected to it.
  EXPECT_EQ(m.BlockCount, 4);
  EXPECT_EQ(m.Blocks[3].Code, CodePT1);  // (4,4): no inputs
  EXPECT_EQ(m.Blocks[3].InputCount, 0);
  ASSERT_EQ(m.Blocks[4].InputCount, 1);
  EXPECT_EQ(m.Blocks[4].Sources[1], 2);
}

TEST(ModelBuilderTest, InputEqualsOutputAndDoubleConnections) {
  DiagramSketch same;
  same.element(3, 2, KindPT1, 1, 2);
  BuildOutcome r = BuildFrom(same, {3, 2}, {3, 2});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.model->BlockCount, 2);
  // A single element can be both ends of the path: block 2 is the output and is fed directly by
  // the test input.
  ASSERT_EQ(r.model->Blocks[2].InputCount, 1);
  EXPECT_EQ(r.model->Blocks[2].Sources[1], 1);

  DiagramSketch twice;
  twice.element(1, 1, KindP, 1).element(2, 1, KindP, 1).connect(1, 1, 2, 1).connect(1, 1, 2, 1, true);
  BuildOutcome t = BuildFrom(twice, {1, 1}, {2, 1});
  ASSERT_TRUE(t.ok);
  // Two connections between the same cells stay two entries with their own signs; they are neither
  // merged nor cancelled.
  ASSERT_EQ(t.model->Blocks[3].InputCount, 2);
  EXPECT_EQ(t.model->Blocks[3].Sources[1], 2);
  EXPECT_EQ(t.model->Blocks[3].Sources[2], -2);
}

TEST(ModelBuilderTest, LimitsAreReportedAndRefused) {
  struct Case {
    const char* name;
    int elements;     // P elements in column-major cells, output at the last one
    int connections;  // from the first element into the second
    bool ok;
    const char* message;
  };
  // The input block takes one place, so 59 elements make 60 blocks and one more is refused. A
  // block takes five sources at most.
  const Case cases[] = {
      {"59 elements", 59, 1, true, nullptr},
      {"60 elements", 60, 1, false, kTooManyElementsMessage},
      {"5 inputs", 3, 5, true, nullptr},
      {"6 inputs", 3, 6, false, kTooManyInputsMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagramSketch d;
    // Fills a column from row 1 to kRows before moving to the next; the output cell below is
    // worked out by the same formula.
    for (int i = 0; i < c.elements; ++i) d.element(1 + i / kRows, 1 + i % kRows, KindP, 1);
    // All of them end at the second element. The test input goes to the first one and so does not
    // use up a place there.
    for (int i = 0; i < c.connections; ++i) d.connect(1, 1, 1, 2);
    const int last = c.elements - 1;
    BuildOutcome r = BuildFrom(d, {1, 1}, {1 + last / kRows, 1 + last % kRows});
    EXPECT_EQ(r.ok, c.ok);
    if (c.message) {
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_EQ(r.messages[0], c.message);
    } else {
      EXPECT_TRUE(r.messages.empty());
      EXPECT_EQ(r.model->BlockCount, c.elements + 1);
    }
  }
}

TEST(ModelBuilderTest, HundredConnectionsAreKeptAndOneMoreIsRefused) {
  for (int count : {100, 101}) {
    DiagramSketch d;
    // The output has no input in either run, and with 100 connections the build still succeeds: an
    // unfed output is not an error.
    d.element(1, 1, KindP, 1).element(2, 1, KindP, 1);
    // Connections between cells without elements fill the table but feed nothing.
    for (int i = 0; i < count; ++i) d.connect(10, 10, 11, 11);
    BuildOutcome r = BuildFrom(d, {1, 1}, {2, 1});
    EXPECT_EQ(r.ok, count == 100) << count;
    // The 101st connection is not stored; it causes the one message and the refusal.
    EXPECT_EQ(r.tables->connectionCount, 100);
    EXPECT_EQ(r.messages.size(), count == 100 ? 0u : 1u);
  }
}

TEST(ModelBuilderTest, OutputCellWithoutElementIsRefused) {
  DiagramSketch d;
  d.element(1, 1, KindP, 1);
  BuildOutcome r = BuildFrom(d, {1, 1}, {9, 9});
  EXPECT_FALSE(r.ok);
  // Stops the test before messages[0] would be read from an empty list.
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], kNoOutputElementMessage);
}

TEST(ModelBuilderTest, FixedCellsOverrideTheFileLine) {
  DiagramSketch d;
  d.element(1, 1, KindP, 2).element(2, 1, KindP, 3).connect(1, 1, 2, 1);
  FrequencyModel m;
  ClearModel(m);
  ModelBuilderTables tables;
  TransferCells cells;
  cells.output = {1, 1};
  // Only the output is fixed. The input still comes from the file's F line and is written back
  // into cells, as the check on cells.input shows.
  cells.fixOutput = true;
  ASSERT_TRUE(BuildFrequencyModel(d.text({1, 1}, {2, 1}), cells, m, tables, nullptr));
  EXPECT_EQ(cells.input.col, 1);
  EXPECT_EQ(cells.output.col, 1);
  // The output is now the gain-2 block, last.
  EXPECT_EQ(m.Blocks[m.BlockCount].Coefficients[1], 2);
}

TEST(ModelBuilderTest, DamagedLinesAreSkipped) {
  // Only the third G line yields an element. The damaged lines are passed over without failing the
  // build.
  const std::string text =
      "F(jw) Ein-Aus          1       1       2       1\r\n"
      "G: P            1 1   2  2.0E+0000  0.0E+0000\r\n"   // a parameter missing
      "G: P            1 1   2  abc 1 1\r\n"
      "G: P            2 1   2  3.0E+0000  0.0E+0000  0.0E+0000 0\r\n"
      "Verbindung      1 1 2\r\n"
      "G\r\n";
  FrequencyModel m;
  ClearModel(m);
  ModelBuilderTables tables;
  TransferCells cells;
  ASSERT_TRUE(BuildFrequencyModel(text, cells, m, tables, nullptr));
  // The input block and (2,1). The input cell (1,1) is left without an element, which is accepted,
  // unlike an output cell without one.
  EXPECT_EQ(m.BlockCount, 2);
  EXPECT_EQ(tables.connectionCount, 0);
}

}  // namespace
}  // namespace tavo
