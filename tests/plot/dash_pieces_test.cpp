/*
 * Checks how a segment in frame coordinates is cut along x into pieces 1/48 wide, each marked as
 * line, dot or blank by its style and its slot in a pattern of six. Most tests go through Walk,
 * which runs one segment to its end and hands back the phase, the one thing that joins a segment
 * to the next. The later tests turn pieces into script lines in world coordinates and check the
 * strokes that make up a dot.
 */
#include "plot/dash_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavo {
namespace {

// The phase is read at the start and overwritten at the end, so successive calls with the same
// variable act as one polyline. DashWalkPhase is asked after the loop, once the walk has used up
// the segment.
std::vector<DashPiece> Walk(float x0, float y0, float x1, float y1, int style, double& phase) {
  DashWalk w = BeginDashWalk(x0, y0, x1, y1, style, phase);
  std::vector<DashPiece> out;
  for (DashPiece p; NextDashPiece(w, p);) out.push_back(p);
  phase = DashWalkPhase(w);
  return out;
}

TEST(DashPieces, SlotTable) {
  const char* rows[] = {"LLLLLL", "DDDDDD", "L.DL.D", "L.L.L.", "......"};
  // Style 4 is the last row and has neither lines nor dots in its six slots.
  for (int style = 0; style <= 4; ++style)
    for (int slot = 0; slot < 6; ++slot) {
      const char c = rows[style][slot];
      EXPECT_EQ(DashSlotIsLine(style, slot), c == 'L') << style << " " << slot;
      EXPECT_EQ(DashSlotIsDot(style, slot), c == 'D') << style << " " << slot;
    }
}

TEST(DashPieces, SolidSegmentIsCutAtSlotBordersAndCarriesThePhase) {
  double phase = 0;
  const auto pieces = Walk(0, 0.5f, 0.1f, 0.5f, 0, phase);  // 4.8 slots
  ASSERT_EQ(pieces.size(), 5u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(pieces[i].kind, DashPieceKind::Line);
    EXPECT_NEAR(pieces[i].x0, i / 48.0, 1e-6);
  }
  EXPECT_FLOAT_EQ(pieces.back().x1, 0.1f);
  // The phase counts in periods of six slots: 4.8 / 6 = 0.8.
  EXPECT_NEAR(phase, 0.8, 1e-5);
  // The next segment first finishes the slot begun.
  const auto next = Walk(0.1f, 0.5f, 0.2f, 0.5f, 0, phase);
  // 0.2 of a slot is left over, so the first piece ends at 0.1 + 0.2 / 48 = 5 / 48.
  EXPECT_NEAR(next[0].x1, 5 / 48.0, 1e-6);
}

// Which of the 1/48 slots along x are covered by line pieces (tested at the slot middles).
std::vector<bool> Coverage(const std::vector<DashPiece>& pieces, int slots) {
  std::vector<bool> on(slots, false);
  for (int j = 0; j < slots; ++j) {
    // The middle lies half a slot from either border, so rounding where two pieces meet cannot
    // change the answer.
    const float x = (j + 0.5f) / 48;
    for (const DashPiece& p : pieces)
      if (p.kind == DashPieceKind::Line && p.x0 <= x && x <= p.x1) on[j] = true;
  }
  return on;
}

TEST(DashPieces, ManyShortSegmentsShowTheSamePatternAsOne) {
  double phase = 0;
  const auto whole = Walk(0, 0.3f, 0.9f, 0.3f, 3, phase);
  std::vector<DashPiece> parts;
  double phase2 = 0;
  // Each part is 43.2 / 37, about 1.17 slots long, so the joints fall at changing places within a
  // slot. The pattern survives only if phase2 carries the slot as well as the position in it.
  for (int i = 0; i < 37; ++i) {
    const auto seg = Walk(0.9f * i / 37, 0.3f, 0.9f * (i + 1) / 37, 0.3f, 3, phase2);
    parts.insert(parts.end(), seg.begin(), seg.end());
  }
  const auto a = Coverage(whole, 43), b = Coverage(parts, 43);
  EXPECT_EQ(a, b);
  for (int j = 0; j < 43; ++j) EXPECT_EQ(a[j], j % 2 == 0) << j;  // slots 0, 2, 4 of each period
  EXPECT_NEAR(phase, phase2, 1e-4);
}

TEST(DashPieces, DottedStyleSetsOneDotPerSlotAcrossSegments) {
  double phase = 0;
  auto pieces = Walk(0, 0.5f, 0.26f, 0.5f, 1, phase);
  const auto more = Walk(0.26f, 0.5f, 0.49f, 0.5f, 1, phase);
  pieces.insert(pieces.end(), more.begin(), more.end());
  std::vector<float> dots;
  for (const DashPiece& p : pieces)
    if (p.kind == DashPieceKind::Dot) dots.push_back(p.x0);
  // The first segment covers 12.48 slots and sets dots 0 to 12; the second runs on to slot 23.52
  // and adds 13 to 23.
  ASSERT_EQ(dots.size(), 24u);  // 0, 1/48, ..., 23/48; the piece begun at 0.26 gets no dot
  for (size_t j = 0; j < dots.size(); ++j) EXPECT_NEAR(dots[j], j / 48.0, 1e-5);
}

TEST(DashPieces, LastPieceOfASegmentEndingInsideNearTheEdgeIsKept) {
  // A whole slot from here would end above the frame; the segment itself ends inside.
  double phase = 0;
  // The segment is 0.24 slots long and climbs 3.8 per unit of x, so a whole slot would end at y =
  // 0.98 + 3.8 / 48, about 1.06.
  const auto pieces = Walk(0, 0.98f, 0.005f, 0.999f, 0, phase);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, DashPieceKind::Line);
  EXPECT_FLOAT_EQ(pieces[0].x1, 0.005f);
  EXPECT_FLOAT_EQ(pieces[0].y1, 0.999f);
}

TEST(DashPieces, LeavingTheFrameVerticallyEndsTheSegment) {
  struct Case { float y0, y1; };
  const Case cases[] = {{0.5f, 1.5f}, {0.5f, -0.5f}};
  for (const Case& c : cases) {
    double phase = 0;
    const auto pieces = Walk(0, c.y0, 0.1f, c.y1, 0, phase);
    ASSERT_FALSE(pieces.empty());
    for (const DashPiece& p : pieces) EXPECT_TRUE(p.y1 >= 0 && p.y1 <= 1);
    EXPECT_LT(pieces.back().x1, 0.1f);
    // A whole slot climbs 1 / 4.8, about 0.21, so the last one to fit would end near 0.917. The
    // bound asks for more: the drawing must come within 1/48 of the edge, upper or lower.
    EXPECT_GT(std::fabs(pieces.back().y1 - 0.5f), 0.5f - 1 / 48.0f - 1e-4f);
  }
  // A segment wholly above the frame draws nothing.
  double phase = 0;
  EXPECT_TRUE(Walk(0, 1.2f, 0.5f, 1.3f, 0, phase).empty());
}

TEST(DashPieces, OtherStylesDrawNothingButKeepThePhase) {
  double phase = 0;
  // Style 7 is outside the table, yet the segment is still cut into its five pieces, which is what
  // moves the phase on.
  const auto pieces = Walk(0, 0.5f, 0.1f, 0.5f, 7, phase);
  EXPECT_EQ(pieces.size(), 5u);
  for (const DashPiece& p : pieces) EXPECT_EQ(p.kind, DashPieceKind::Blank);
  EXPECT_NEAR(phase, 0.8, 1e-5);
}

TEST(DashPieces, DegenerateSegmentsEndAtOnce) {
  double phase = 0.25;
  EXPECT_TRUE(Walk(0.3f, 0.5f, 0.3f, 0.5f, 0, phase).empty());
  EXPECT_TRUE(Walk(0.3f, 0.5f, 0.3f, 0.7f, 0, phase).empty());  // no time passed
  EXPECT_TRUE(Walk(0.4f, 0.5f, 0.3f, 0.5f, 0, phase).empty());
  // Segments that do not advance in x leave the phase as it was.
  EXPECT_NEAR(phase, 0.25, 1e-6);
  // Reals that stop advancing cannot hold the walk.
  DashWalk w = BeginDashWalk(1e7f, 0.5f, 1e7f + 1, 0.5f, 0, 0);
  // Near 1e7 neighbouring floats are 1 apart, so adding 1/48 gives the same number again. The cap
  // on n lets the test fail rather than hang if the walk does not end.
  int n = 0;
  for (DashPiece p; NextDashPiece(w, p) && n < 10000000;) ++n;
  EXPECT_LE(n, 48 * 3 + 16);
}

TEST(DashPieces, ScriptLinesInWorldCoordinates) {
  PlotFrame f;
  f.xOrigin = 0;
  f.xRange = 30;
  f.yOrigin = 0;
  f.yRange = 1.4f;
  ScriptPieceLines lines;
  // Piece number n goes to entry n - 1. World values are origin plus fraction times range: 0.5 *
  // 30 = 15 and 0.25 * 1.4 = 0.35.
  StorePieceScriptLine(lines, f, {1, DashPieceKind::Line, 0.5f, 0.5f, 0.6f, 0.25f});
  StorePieceScriptLine(lines, f, {2, DashPieceKind::Dot, 0.5f, 0.5f, 0.6f, 0.25f});
  StorePieceScriptLine(lines, f, {3, DashPieceKind::Blank, 0.5f, 0.5f, 0.6f, 0.25f});
  // Number 101 has no entry; the loop below sees that it has not landed in another one.
  StorePieceScriptLine(lines, f, {101, DashPieceKind::Line, 0.5f, 0.5f, 0.6f, 0.25f});
  EXPECT_EQ(lines[0].view(), "   15.0000    0.7000   18.0000    0.3500");
  EXPECT_EQ(lines[1].view(), "   15.0000    0.7000   15.7500    0.6125");  // a quarter of the piece
  EXPECT_TRUE(lines[2].empty());
  for (int i = 3; i < kScriptPiecesPerSegment; ++i) EXPECT_TRUE(lines[i].empty());
  ClearScriptPieceLines(lines);
  EXPECT_TRUE(lines[0].empty());
}

TEST(DashPieces, PiecesPastTheHundredthAreDrawnWithoutScriptLines) {
  // A step longer than a whole window: from far left of the frame to its middle.
  double phase = 0;
  // Unlike leaving through the top or bottom, starting left of the frame does not shorten the
  // walk.
  const auto pieces = Walk(-3, 0.5f, 0.5f, 0.5f, 0, phase);
  EXPECT_NEAR(static_cast<double>(pieces.size()), 168, 1);  // 3.5 * 48, give or take a rounding remnant
  PlotFrame f;
  ScriptPieceLines lines;
  for (const DashPiece& p : pieces) StorePieceScriptLine(lines, f, p);
  for (const ScriptPieceLine& l : lines) EXPECT_FALSE(l.empty());
}

TEST(DashPieces, DotDiamond) {
  const auto d = DotDiamond({10, 20});
  // The first stroke goes from the centre to the right corner; the other four run round the
  // diamond and return there, each starting where the last ended.
  const PlotPixel expected[5][2] = {{{10, 20}, {11, 20}}, {{11, 20}, {10, 21}}, {{10, 21}, {9, 20}},
                                    {{9, 20}, {10, 19}},  {{10, 19}, {11, 20}}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d[i].from, expected[i][0]);
    EXPECT_EQ(d[i].to, expected[i][1]);
  }
}

}  // namespace
}  // namespace tavo
