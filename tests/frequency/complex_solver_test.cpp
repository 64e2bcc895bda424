// The sweep and point evaluations against transfer functions worked out by hand.
#include "frequency/complex_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frequency_fixture.h"

namespace tavo {
namespace {

constexpr long double kTwoPi = 6.283185307179586477L;

struct SolverTest : ::testing::Test {
  std::unique_ptr<SweepStorage> sweep = std::make_unique<SweepStorage>();
  std::unique_ptr<PointEvaluation> point = std::make_unique<PointEvaluation>();
  ComplexValue Sweep(const FrequencyModel& m, long double w) { return SweepValue(m, *sweep, w); }
  ComplexValue Point(const FrequencyModel& m, long double sigma, long double w) {
    EXPECT_EQ(SolvePoint(m, point->storage, sigma, w), SolveStatus::Solved);
    return point->storage.solution[m.BlockCount - 1];
  }
};

void ExpectNear(ComplexValue got, long double re, long double im, long double tol = 1e-15L) {
  EXPECT_NEAR(static_cast<double>(got.re), static_cast<double>(re), static_cast<double>(tol));
  EXPECT_NEAR(static_cast<double>(got.im), static_cast<double>(im), static_cast<double>(tol));
}

TEST(ComplexValueTest, DivisionAndProduct) {
  const ComplexValue a{1, 2}, b{3, -4};
  const ComplexValue q = a / b;  // (1 + 2j) / (3 - 4j) = (-5 + 10j) / 25
  EXPECT_DOUBLE_EQ(static_cast<double>(q.re), -0.2);
  EXPECT_DOUBLE_EQ(static_cast<double>(q.im), 0.4);
  const ComplexValue p = a * b;  // 3 - 4j + 6j + 8 = 11 + 2j
  EXPECT_EQ(p.re, 11);
  EXPECT_EQ(p.im, 2);
  EXPECT_FALSE(IsDefined(a / ComplexValue{0, 0}));
}

TEST_F(SolverTest, LagWithGainTwoAtOmegaOne) {
  auto m = MakeModel({MakeBlock(CodePT1, {2, 1}, {1})});
  ExpectNear(Sweep(*m, 1), 1, -1);
  ExpectNear(Point(*m, 0, 1), 1, -1);
}

TEST_F(SolverTest, IntegratorInNegativeFeedbackGivesFirstOrderLag) {
  // Block 2: I (TI = 1) fed by the input and, subtracted, by block 3; block 3: P (K = 1) fed by 2.
  auto m = MakeModel({MakeBlock(CodeI, {1}, {1, -3}), MakeBlock(CodeP, {1}, {2})});
  for (long double w : {0.1L, 1.0L, 7.5L}) {
    const long double d = 1 + w * w;  // 1 / (1 + jw)
    ExpectNear(Sweep(*m, w), 1 / d, -w / d);
    ExpectNear(Point(*m, 0, w), 1 / d, -w / d);
  }
}

TEST_F(SolverTest, ElementRows) {
  struct Case {
    const char* name;
    ModelBlock block;
    long double w;
    long double re, im;
    long double tol;
  };
  constexpr long double fm = 1;  // a constant: clang refuses the narrowing of a variable into the coefficients
  const Case cases[] = {
      {"sample and hold passes DC", MakeBlock(CodeSampleHold, {0.5}, {1}), 1e-6L, 1, 0, 1e-6L},
      {"band-pass at its centre", MakeBlock(CodeBandPass, {2, fm, 0.3}, {1}), kTwoPi * fm, 2, 0, 1e-15L},
      {"band-stop at its centre", MakeBlock(CodeBandStop, {1, fm, 0.3}, {1}), kTwoPi * fm, 0, 0, 1e-15L},
      {"PI", MakeBlock(CodePI, {2, 4}, {1}), 0.5L, 2, -1, 1e-15L},
      {"PD", MakeBlock(CodePD, {2, 4}, {1}), 0.5L, 2, 4, 1e-15L},
      {"PID", MakeBlock(CodePID, {2, 4, 3}, {1}), 0.5L, 2, 2 * (1.5L - 0.5L), 1e-15L},
      {"D", MakeBlock(CodeD, {3}, {1}), 2, 0, 6, 1e-15L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MakeModel({c.block});
    ExpectNear(Sweep(*m, c.w), c.re, c.im, c.tol);
    ExpectNear(Point(*m, 0, c.w), c.re, c.im, c.tol);
  }
}

TEST_F(SolverTest, DeadTimeStaysOnTheUnitCircle) {
  auto m = MakeModel({MakeBlock(CodeDeadTime, {1, 0.7}, {1})});
  for (long double w : {0.01L, 1.0L, 3.3L, 100.0L}) {
    const ComplexValue g = Sweep(*m, w);
    EXPECT_NEAR(static_cast<double>(SquaredMagnitude(g)), 1.0, 1e-15);
    const long double tt = 0.7;  // as the block holds it
    ExpectNear(g, std::cos(tt * w), -std::sin(tt * w));
  }
}

TEST_F(SolverTest, PointAtSigmaZeroMatchesTheSweepForALoop) {
  // PI -> PT1 -> PT1 with the last lag fed back negatively into the PI.
  auto m = MakeModel({MakeBlock(CodePI, {1.5, 2}, {1, -4}), MakeBlock(CodePT1, {1, 0.5}, {2}),
                      MakeBlock(CodePT1, {2, 0.2}, {3})});
  for (long double w : {0.05L, 0.9L, 4.0L, 60.0L}) {
    const ComplexValue a = Sweep(*m, w), b = Point(*m, 0, w);
    ExpectNear(b, a.re, a.im, 1e-15L);
  }
}

TEST_F(SolverTest, PlaneValuesOffTheAxis) {
  // PT1 K = 1, T = 1 at s = -0.5 + 0.5j: 1 / (0.5 + 0.5j) = 1 - 1j.
  auto m = MakeModel({MakeBlock(CodePT1, {1, 1}, {1})});
  ExpectNear(Point(*m, -0.5L, 0.5L), 1, -1);
  // I with TI = 2 at s = 1 + 1j: 1 / (2 + 2j) = 0.25 - 0.25j.
  auto i = MakeModel({MakeBlock(CodeI, {2}, {1})});
  ExpectNear(Point(*i, 1, 1), 0.25L, -0.25L);
}

TEST_F(SolverTest, MagnitudeIsCappedNearAPole) {
  auto m = MakeModel({MakeBlock(CodePT1, {1, 1}, {1})});  // pole at s = -1
  EXPECT_EQ(PointMagnitude(*m, *point, -1.0L + 1e-6L, 0), 100.0L);
  EXPECT_NEAR(static_cast<double>(PointMagnitude(*m, *point, 0, 1)), std::sqrt(0.5), 1e-15);
  EXPECT_EQ(point->LastPointIndex, 2);
}

TEST_F(SolverTest, SingularPointKeepsThePreviousSolution) {
  // A P block with K = 1 fed by itself: 1 - 1 = 0 on the diagonal of the last row.
  auto m = MakeModel({MakeBlock(CodeP, {1}, {1, 2})});
  auto good = MakeModel({MakeBlock(CodeP, {3}, {1})});
  EXPECT_EQ(PointMagnitude(*good, *point, 0, 1), 3.0L);
  EXPECT_EQ(SolvePoint(*m, point->storage, 0, 1), SolveStatus::Singular);
  EXPECT_EQ(PointMagnitude(*m, *point, 0, 1), 3.0L);
  EXPECT_FALSE(IsDefined(Sweep(*m, 1)));
}

TEST_F(SolverTest, NoUnknowns) {
  FrequencyModel empty;
  EXPECT_EQ(SolvePoint(empty, point->storage, 0, 1), SolveStatus::NoUnknowns);
  EXPECT_FALSE(IsDefined(Sweep(empty, 1)));
}

// Block 2 (P, K = 1) fed by itself, by block 3 subtracted and by the input: x2 = x2 - x3 + 1, so
// x3 = 1 while the diagonal entry of row 2 is 0. Block 3 (P, K = 2) is fed by block 2.
std::unique_ptr<FrequencyModel> ZeroDiagonalModel() {
  return MakeModel({MakeBlock(CodeP, {1}, {2, -3, 1}), MakeBlock(CodeP, {2}, {2})});
}

TEST_F(SolverTest, RowExchangeGetsPastAZeroPivot) {
  auto m = ZeroDiagonalModel();
  ExpectNear(Point(*m, 0, 1), 1, 0);
}

TEST_F(SolverTest, LargerEntryBelowIsExchangedAndZeroEntriesAreLeft) {
  // x2 = 0.5 x3, x3 = 4 (1 + x2): the input row's 1 lies below row 3's -4, and row 2 holds a 0 in
  // the first column. x3 = -4.
  auto m = MakeModel({MakeBlock(CodeP, {0.5}, {3}), MakeBlock(CodeP, {4}, {1, 2})});
  ExpectNear(Point(*m, 0, 1), -4, 0);
  ExpectNear(Sweep(*m, 1), -4, 0);
}

TEST_F(SolverTest, SweepMarksWhatItCannotCompute) {
  // Without pivoting the zero diagonal is divided by.
  EXPECT_FALSE(IsDefined(Sweep(*ZeroDiagonalModel(), 1)));
  // An I block with TI = 0 divides by zero in its formula.
  EXPECT_FALSE(IsDefined(Sweep(*MakeModel({MakeBlock(CodeI, {0}, {1})}), 1)));
}

// Where a block's own formula divides by exactly zero on the imaginary axis, the sweep takes the
// limit of G as the point solver does; a system that stays singular has no value.
TEST_F(SolverTest, SweepTakesTheLimitAtABlocksOwnPole) {
  const struct {
    const char* name;
    std::unique_ptr<FrequencyModel> model;
    bool defined;
    long double re, im;
  } cases[] = {
      // A lag whose loop holds an integrator of infinite gain (TI = 0): the loop gives 1.
      {"loop with TI = 0",
       MakeModel({MakeBlock(CodePT1, {1, 1}, {1, -4}), MakeBlock(CodeI, {0}, {2}), MakeBlock(CodePT1, {2, 0.3}, {3})}),
       true, 1, 0},
      // The same with a PI of Tn = 0 and a PID of Tn = 0.
      {"loop with Tn = 0", MakeModel({MakeBlock(CodePI, {1, 0}, {1, -3}), MakeBlock(CodePT1, {2, 1}, {2})}), true, 1, 0},
      {"PID loop with Tn = 0", MakeModel({MakeBlock(CodePID, {1, 0, 0.5}, {1, -3}), MakeBlock(CodeP, {4}, {2})}), true,
       1, 0},
      // A hold time of 0 passes the signal.
      {"sample-and-hold with TA = 0", MakeModel({MakeBlock(CodeSampleHold, {0}, {1})}), true, 1, 0},
      // An open integrator of infinite gain: x1 = 1 and 0 = x1 cannot both hold.
      {"open I with TI = 0", MakeModel({MakeBlock(CodeI, {0}, {1})}), false, 0, 0},
  };
  for (const auto& c : cases) {
    for (long double w : {0.3L, 2.0L}) {
      const ComplexValue g = Sweep(*c.model, w);
      ASSERT_EQ(IsDefined(g), c.defined) << c.name;
      if (c.defined) {
        ExpectNear(g, c.re, c.im);
        // The surface at sigma = 0 gives the same limit.
        ExpectNear(Point(*c.model, 0, w), c.re, c.im);
      }
    }
  }
}

TEST_F(SolverTest, ProgressEveryFortyPoints) {
  auto m = MakeModel({MakeBlock(CodePT1, {2, 1}, {1})});
  std::vector<std::string> positions, values;
  point->progress = [&](const std::string& p, const std::string& v) {
    positions.push_back(p);
    values.push_back(v);
  };
  for (int k = 0; k < 81; ++k) PointMagnitude(*m, *point, 0, 1);
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0], "  0.00 + j   1.00");
  EXPECT_EQ(values[0], "  1.00 - j   1.00");
  EXPECT_EQ(PointValueCaption({-0.5L, 0.25L}), " -0.50 + j   0.25");
}

}  // namespace
}  // namespace tavo
