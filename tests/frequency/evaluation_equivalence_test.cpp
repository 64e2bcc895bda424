// The sweep, the point solver, the surface files and their text field must give the same bits as
// the plain routines in reference_evaluation.cpp, for fixed models (a PI loop, a 59-element chain,
// singular ones) and for many random models with every block code, odd sources and zero or huge
// coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "surface_models.h"
#include "value_bits.h"
#include "frequency/complex_solver.h"
#include "frequency/frequency_sweep.h"
#include "frequency/surface_grid.h"
#include "reference_evaluation.h"
#include "support/test_files.h"

namespace tavo {
namespace {

const int32_t kCodes[] = {CodePT1, CodeP,  CodeI,          CodeDeadTime, CodeD,        CodePID,  CodeSampleHold,
                          CodePI,  CodePD, CodeBandPass,   CodeBandStop, CodeNone,     CodeInput, 55};

struct ModelDice {
  std::mt19937 rng;
  explicit ModelDice(unsigned seed) : rng(seed) {}
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  // Mostly ordinary values, sometimes 0, negative, tiny or huge ones.
  double coefficient() {
    switch (pick(0, 11)) {
      case 0: return 0;
      case 1: return -uni(0.01, 3);
      case 2: return uni(1e-300, 1e-200);
      case 3: return uni(1e200, 1e300);
      case 4: return 1;
      default: return uni(0.01, 5);
    }
  }
};

FrequencyModel RandomModel(ModelDice& d) {
  FrequencyModel m;
  ClearModel(m);
  const int32_t n = d.pick(0, 5) == 0 ? d.pick(1, kMaxModelBlocks) : d.pick(1, 8);
  m.BlockCount = n;
  m.OutputBlock = n;
  m.Blocks[1].Code = CodeInput;
  m.Blocks[1].InputCount = d.pick(0, 1);
  m.Blocks[1].Sources[1] = 1;
  for (int32_t k = 2; k <= n; ++k) {
    ModelBlock& b = m.Blocks[static_cast<size_t>(k)];
    b.Code = d.pick(0, 15) == 0 ? kCodes[d.pick(11, 13)] : kCodes[d.pick(0, 10)];
    b.InputCount = d.pick(0, 12) == 0 ? d.pick(-1, 7) : d.pick(1, 3);
    for (int32_t s = 1; s <= kMaxBlockInputs; ++s) {
      int32_t u = d.pick(0, 9) < 7 ? d.pick(std::max(1, k - 2), k - 1) : d.pick(1, n);
      if (d.pick(0, 30) == 0) u = d.pick(0, 1) ? 0 : n + d.pick(1, 3);
      b.Sources[static_cast<size_t>(s)] = d.pick(0, 2) == 0 ? -u : u;
    }
    b.Coefficients[0] = 3;
    for (int c = 1; c <= 3; ++c) b.Coefficients[static_cast<size_t>(c)] = d.coefficient();
  }
  m.StartFrequency = d.pick(0, 3) == 0 ? d.uni(1e-4, 1) : 0.01;
  m.EndFrequency = d.pick(0, 3) == 0 ? d.uni(1, 1e4) : 10;
  return m;
}

// 59 lags in a chain, every fifteenth fed back to the first.
FrequencyModel LagChain() {
  FrequencyModel m = InputOnly();
  for (int32_t k = 2; k <= kMaxModelBlocks; ++k) {
    const bool back = k > 2 && (k - 2) % 15 == 0;
    AddBlock(m, CodePT1, {k - 1}, {0.1 + 0.01 * (k - 2), 1.05});
    if (back) {
      ModelBlock& first = m.Blocks[2];
      first.Sources[static_cast<size_t>(++first.InputCount)] = -k;
    }
  }
  m.StartFrequency = 0.01;
  m.EndFrequency = 10;
  return m;
}

// P with K = 1 fed back into itself: 1 - 1 = 0 on the diagonal, singular everywhere.
FrequencyModel SingularLoop() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodeP, {1, 2}, {1.0});
  AddBlock(m, CodePT1, {2}, {1.0, 0.5});
  m.StartFrequency = 0.01;
  m.EndFrequency = 10;
  return m;
}

// An integrator with TI = 0 between lags: every sweep point divides by zero.
FrequencyModel ZeroIntegrator() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodePT1, {1, -4}, {1.0, 1.0});
  AddBlock(m, CodeI, {2}, {0.0});
  AddBlock(m, CodePT1, {3}, {2.0, 0.3});
  m.StartFrequency = 0.01;
  m.EndFrequency = 10;
  return m;
}

// A loop whose band-stops single out omegas of their own: the one without bandwidth has its pole at
// its centre (2 pi 1.5), the other's value is exactly 0 at its centre (2 pi 0.25).
FrequencyModel BandStopLoop() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodePT1, {1, -5}, {2.0, 0.5});
  AddBlock(m, CodeBandStop, {2}, {1.0, 1.5, 0.0});
  AddBlock(m, CodeBandStop, {3}, {1.0, 0.25, 0.1});
  AddBlock(m, CodePT1, {4, 2}, {1.0, 0.2});
  return m;
}
constexpr long double kBandStopPole = 6.283185307179586477L * 1.5;
constexpr long double kBandStopZero = 6.283185307179586477L * 0.25;

std::vector<FrequencyModel> FixedModels() {
  std::vector<FrequencyModel> v{PiLoopWithTwoLags(), IntegratorLoop(), LagChain(), SingularLoop(), ZeroIntegrator(),
                                InputOnly(),         BandStopLoop()};
  for (FrequencyModel& m : v) {
    m.StartFrequency = 0.01;
    m.EndFrequency = 10;
  }
  for (int32_t code : kCodes) v.push_back(SingleBlock(code, {1.5, 0.7, 0.2}));
  return v;
}

// Plane points: a random spread plus the origin and the blocks' poles on the real axis.
std::vector<std::pair<long double, long double>> PlanePoints(const FrequencyModel& m, ModelDice& d) {
  std::vector<std::pair<long double, long double>> p{{0, 0}, {0, 1}, {-1, 0}, {-0.5L, 0}};
  for (int32_t k = 2; k <= std::min(m.BlockCount, 6); ++k) {
    const long double c2 = m.Blocks[static_cast<size_t>(k)].Coefficients[2];
    if (c2 != 0) p.emplace_back(-1.0L / c2, 0);
  }
  for (int t = 0; t < 40; ++t) p.emplace_back(d.uni(-30, 5), d.pick(0, 5) == 0 ? 0.0 : d.uni(0, 40));
  return p;
}

void ExpectSameSweepValues(const FrequencyModel& m, ModelDice& d, const std::string& what) {
  auto fast = std::make_unique<SweepStorage>();
  auto stepwise = std::make_unique<SweepStorage>();
  auto plain = std::make_unique<reference::SweepStorage>();
  for (int t = 0; t < 60; ++t) {
    const long double omega = t < 3 ? std::pow(10.0L, -3 + 3 * t) : std::exp(static_cast<long double>(d.uni(-9, 9)));
    const ComplexValue a = SweepValue(m, *fast, omega), b = reference::SweepValue(m, *plain, omega);
    ASSERT_TRUE(SameBits(a, b)) << what << " omega " << Show(omega) << ": " << Show(a) << " vs " << Show(b);
    // The written-out program against the stepwise elimination it was made from.
    const ComplexValue c = SweepValueStepwise(m, *stepwise, omega);
    ASSERT_TRUE(SameBits(a, c)) << what << " omega " << Show(omega) << ": " << Show(a) << " vs " << Show(c);
  }
}

void ExpectSamePointValues(const FrequencyModel& m, ModelDice& d, const std::string& what) {
  auto fast = std::make_unique<PointSolverStorage>();
  auto stepwise = std::make_unique<PointSolverStorage>();
  auto plain = std::make_unique<reference::PointStorage>();
  auto evaluation = std::make_unique<PointEvaluation>();
  auto plainMagnitude = std::make_unique<reference::PointStorage>();
  const int32_t last = std::clamp(m.BlockCount, 1, kMaxModelBlocks) - 1;
  for (const auto& [sigma, omega] : PlanePoints(m, d)) {
    const std::string at = what + " at " + Show(sigma) + " + j " + Show(omega);
    const SolveStatus a = SolvePoint(m, *fast, sigma, omega), b = reference::SolvePoint(m, *plain, sigma, omega);
    ASSERT_EQ(a, b) << at;
    ASSERT_TRUE(SameBits(fast->solution[last], plain->solution[last]))
        << at << ": " << Show(fast->solution[last]) << " vs " << Show(plain->solution[last]);
    // The written-out program against the stepwise elimination with its row exchanges.
    ASSERT_EQ(SolvePointStepwise(m, *stepwise, sigma, omega), a) << at;
    ASSERT_TRUE(SameBits(fast->solution[last], stepwise->solution[last]))
        << at << ": " << Show(fast->solution[last]) << " vs " << Show(stepwise->solution[last]);
    ComplexValue ga, gb;
    const long double ha = SurfaceMagnitude(m, *fast, sigma, omega, &ga);
    const long double hb = reference::SurfaceMagnitude(m, *plain, sigma, omega, &gb);
    ASSERT_TRUE(SameBits(ha, hb) && SameBits(ga, gb)) << at << ": " << Show(ha) << " vs " << Show(hb);
    // PointMagnitude: the solver's last entry, limited to 100.
    reference::SolvePoint(m, *plainMagnitude, sigma, omega);
    const ComplexValue g = plainMagnitude->solution[last];
    long double expected = std::sqrt(g.re * g.re + g.im * g.im);
    if (!(expected <= 100.0L)) expected = 100.0L;
    ASSERT_TRUE(SameBits(PointMagnitude(m, *evaluation, sigma, omega), expected)) << at;
  }
}

// Sizes of the batches a list of points is cut into: single points, lane counts and sizes that are
// not multiples of them.
std::vector<int32_t> BatchSizes(ModelDice& d, size_t points) {
  std::vector<int32_t> sizes;
  for (size_t done = 0; done < points;) {
    const int32_t size = std::min<int32_t>(static_cast<int32_t>(points - done), d.pick(0, 3) == 0 ? d.pick(1, 3) : d.pick(4, 23));
    sizes.push_back(size);
    done += static_cast<size_t>(size);
  }
  return sizes;
}

// The omegas of one sweep batch test: the band-stop loop's pole and zero sit in batches of
// otherwise plain points.
std::vector<long double> BatchOmegas(ModelDice& d) {
  std::vector<long double> omegas;
  for (int t = 0; t < 90; ++t) omegas.push_back(std::exp(static_cast<long double>(d.uni(-9, 9))));
  for (size_t k : {1, 6, 13, 40}) omegas[k] = kBandStopPole;
  for (size_t k : {2, 7, 22, 41, 42}) omegas[k] = kBandStopZero;
  omegas[60] = 1e-3L;
  omegas[61] = 1e3L;
  return omegas;
}

void ExpectSameSweepBatches(const FrequencyModel& m, ModelDice& d, const std::string& what) {
  auto batched = std::make_unique<SweepStorage>();
  auto stepwise = std::make_unique<SweepStorage>();
  auto plain = std::make_unique<reference::SweepStorage>();
  const std::vector<long double> omegas = BatchOmegas(d);
  std::vector<ComplexValue> values(omegas.size());
  size_t at = 0;
  for (int32_t size : BatchSizes(d, omegas.size())) {
    SweepValues(m, *batched, omegas.data() + at, values.data() + at, size);
    at += static_cast<size_t>(size);
  }
  for (size_t k = 0; k < omegas.size(); ++k) {
    const std::string at = what + " omega " + Show(omegas[k]) + " (point " + std::to_string(k) + ")";
    const ComplexValue b = reference::SweepValue(m, *plain, omegas[k]);
    ASSERT_TRUE(SameBits(values[k], b)) << at << ": " << Show(values[k]) << " vs " << Show(b);
    const ComplexValue c = SweepValueStepwise(m, *stepwise, omegas[k]);
    ASSERT_TRUE(SameBits(values[k], c)) << at << ": " << Show(values[k]) << " vs " << Show(c);
  }
}

// Rows of plane points as the grid takes them (sigma running, omega fixed), across the blocks'
// poles, s = 0 and regions of different pivots, in batches of many sizes: every status and value
// as the points give them one after the other, singular ones keeping the value before them.
void ExpectSamePointBatches(const FrequencyModel& m, ModelDice& d, const std::string& what) {
  std::vector<long double> sigmas, omegas;
  const long double rowOmegas[] = {0, 1e-3L, 0.7L, 2, static_cast<long double>(d.uni(0, 40))};
  for (long double omega : rowOmegas) {
    for (int32_t j = 0; j < 23; ++j) {
      sigmas.push_back(-8.0L + 0.5L * j);  // through -1, -0.5 and 0
      omegas.push_back(omega);
    }
    for (const auto& [sigma, ignored] : PlanePoints(m, d)) {
      sigmas.push_back(sigma);
      omegas.push_back(omega);
    }
  }
  const int32_t last = std::clamp(m.BlockCount, 1, kMaxModelBlocks) - 1;
  auto batched = std::make_unique<PointSolverStorage>();
  auto single = std::make_unique<PointSolverStorage>();
  auto plain = std::make_unique<reference::PointStorage>();
  std::vector<SolveStatus> statuses(sigmas.size());
  std::vector<ComplexValue> values(sigmas.size());
  std::vector<long double> heights(sigmas.size());
  std::vector<ComplexValue> surfaceValues(sigmas.size());
  auto surface = std::make_unique<PointSolverStorage>();
  size_t at = 0;
  for (int32_t size : BatchSizes(d, sigmas.size())) {
    SolvePoints(m, *batched, sigmas.data() + at, omegas.data() + at, statuses.data() + at, values.data() + at, size);
    SurfaceMagnitudes(m, *surface, sigmas.data() + at, omegas.data() + at, heights.data() + at,
                      surfaceValues.data() + at, size);
    at += static_cast<size_t>(size);
  }
  for (size_t k = 0; k < sigmas.size(); ++k) {
    const std::string at = what + " at " + Show(sigmas[k]) + " + j " + Show(omegas[k]) + " (point " + std::to_string(k) + ")";
    const SolveStatus a = SolvePoint(m, *single, sigmas[k], omegas[k]);
    const SolveStatus b = reference::SolvePoint(m, *plain, sigmas[k], omegas[k]);
    ASSERT_EQ(statuses[k], a) << at;
    ASSERT_EQ(statuses[k], b) << at;
    ASSERT_TRUE(SameBits(values[k], single->solution[last]))
        << at << ": " << Show(values[k]) << " vs " << Show(single->solution[last]);
    ASSERT_TRUE(SameBits(values[k], plain->solution[last]))
        << at << ": " << Show(values[k]) << " vs " << Show(plain->solution[last]);
    ComplexValue g;
    const long double h = SurfaceMagnitude(m, *single, sigmas[k], omegas[k], &g);
    ASSERT_TRUE(SameBits(heights[k], h) && SameBits(surfaceValues[k], g)) << at << ": " << Show(heights[k]) << " vs " << Show(h);
  }
  // The storage ends as after the last point alone.
  ASSERT_EQ(batched->status, single->status) << what;
  ASSERT_TRUE(SameBits(batched->solution[last], single->solution[last])) << what;
}

struct SweepRun {
  std::unique_ptr<ResponseTable> table = std::make_unique<ResponseTable>();
  PlotRanges ranges;
  bool ok = false;
  std::vector<std::pair<std::string, std::string>> progress;
};

void ExpectSameTables(const SweepRun& a, const SweepRun& b, int32_t n, const std::string& what) {
  ASSERT_EQ(a.ok, b.ok) << what;
  ASSERT_EQ(a.progress, b.progress) << what;
  if (!a.ok) return;
  ASSERT_EQ(a.table->undefinedCount, b.table->undefinedCount) << what;
  ASSERT_EQ(a.table->LastPointIndex, b.table->LastPointIndex) << what;
  for (int32_t k = 0; k <= n; ++k) {
    const ResponsePoint &p = a.table->points[static_cast<size_t>(k)], &q = b.table->points[static_cast<size_t>(k)];
    ASSERT_TRUE(SameBits(p.omega, q.omega) && SameBits(p.re, q.re) && SameBits(p.im, q.im) &&
                SameBits(p.magnitudeDb, q.magnitudeDb) && SameBits(p.phaseDeg, q.phaseDeg) && p.defined == q.defined)
        << what << " point " << k << ": " << p.re << " " << p.im << " " << p.magnitudeDb << " " << p.phaseDeg
        << " vs " << q.re << " " << q.im << " " << q.magnitudeDb << " " << q.phaseDeg;
  }
  const float x[] = {a.ranges.ReMin, a.ranges.ReMax, a.ranges.ImMin, a.ranges.ImMax,
                     a.ranges.DbMin, a.ranges.DbMax, a.ranges.PhaseMin, a.ranges.PhaseMax};
  const float y[] = {b.ranges.ReMin, b.ranges.ReMax, b.ranges.ImMin, b.ranges.ImMax,
                     b.ranges.DbMin, b.ranges.DbMax, b.ranges.PhaseMin, b.ranges.PhaseMax};
  for (size_t k = 0; k < 8; ++k) ASSERT_TRUE(SameBits(x[k], y[k])) << what << " range " << k;
}

// threads 0: as many as the sweep chooses (several from 1000 points on).
void ExpectSameSweep(const FrequencyModel& m, int32_t n, const std::string& what, int32_t threads = 0) {
  SweepRun fast, plain;
  auto fastStorage = std::make_unique<SweepStorage>();
  auto plainStorage = std::make_unique<reference::SweepStorage>();
  fast.ok = Sweep(
      m, 6.2831855f, n, *fastStorage, *fast.table,
      [&](const std::string& a, const std::string& b) { fast.progress.emplace_back(a, b); }, threads);
  plain.ok = reference::Sweep(m, 6.2831855f, n, *plainStorage, *plain.table,
                              [&](const std::string& a, const std::string& b) { plain.progress.emplace_back(a, b); });
  if (fast.ok) DerivedValues(*fast.table, n, fast.ranges);
  if (plain.ok) reference::DerivedValues(*plain.table, n, plain.ranges);
  ExpectSameTables(fast, plain, n, what);
}

void ExpectSameGridFiles(const FrequencyModel& m, const SurfaceGridRequest& q, const std::string& what) {
  TestFolder folder("evaluation_equivalence");
  SurfaceGridFiles files;
  files.binaryPath = (folder.path / kSurfaceBinaryFileName).string();
  files.textPath = (folder.path / kSurfaceTextFileName).string();
  int32_t index = 7;  // a grid that does not start at point 0 shifts the progress points
  std::string error;
  reference::GridBytes got;
  ASSERT_TRUE(ComputeGrid(m, q, files, index,
                          [&](const std::string& a, const std::string& b) { got.progress.emplace_back(a, b); }, error))
      << error;
  EXPECT_EQ(index, 7 + q.n * q.n);
  reference::GridBytes expected;
  reference::GridFiles(m, q, 7, expected);
  ASSERT_EQ(ReadFileBytes(files.binaryPath), expected.binary) << what;
  ASSERT_EQ(ReadFileBytes(files.textPath), expected.text) << what;
  // A singular point shows the value its thread's solver left, so only one thread pins the values.
  ASSERT_EQ(got.progress.size(), expected.progress.size()) << what;
  for (size_t k = 0; k < got.progress.size(); ++k) {
    ASSERT_EQ(got.progress[k].first, expected.progress[k].first) << what;
    if (q.threads == 1) {
      ASSERT_EQ(got.progress[k].second, expected.progress[k].second) << what;
    }
  }
}

TEST(EvaluationEquivalence, FixedModelsGiveTheSameBits) {
  ModelDice d(11);
  const std::vector<FrequencyModel> models = FixedModels();
  for (size_t k = 0; k < models.size(); ++k) {
    const std::string what = "fixed model " + std::to_string(k);
    ExpectSameSweepValues(models[k], d, what);
    ExpectSamePointValues(models[k], d, what);
    ExpectSameSweepBatches(models[k], d, what);
    ExpectSamePointBatches(models[k], d, what);
    ExpectSameSweep(models[k], 5000, what);
    ExpectSameSweep(models[k], 5000, what + " on one thread", 1);
    ExpectSameSweep(models[k], 1000, what + " on three threads", 3);
  }
}

TEST(EvaluationEquivalence, RandomModelsGiveTheSameBits) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    ModelDice d(seed);
    const FrequencyModel m = RandomModel(d);
    const std::string what = "seed " + std::to_string(seed);
    ExpectSameSweepValues(m, d, what);
    ExpectSamePointValues(m, d, what);
    ExpectSameSweepBatches(m, d, what);
    ExpectSamePointBatches(m, d, what);
    if (seed % 4 == 0) ExpectSameSweep(m, d.pick(1, 600), what);
    if (HasFatalFailure()) return;
  }
}

// Sweeps on the worker pool one after the other, each model another: the helpers keep their
// storage from one sweep to the next and must not carry a model over.
TEST(EvaluationEquivalence, PooledSweepsOfChangingModelsGiveTheSameBits) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    ModelDice d(1000 + seed);
    const FrequencyModel m = RandomModel(d);
    ExpectSameSweep(m, d.pick(1000, 3000), "pooled seed " + std::to_string(seed), 2 + static_cast<int32_t>(seed % 8));
    if (HasFatalFailure()) return;
  }
}

TEST(EvaluationEquivalence, SweepRangesOutsideTheLimitsAreRefusedAlike) {
  FrequencyModel m = PiLoopWithTwoLags();
  const struct {
    double start, end;
    int32_t n;
  } cases[] = {{0.01, 10, 0}, {0.01, 10, kMaxPointCount + 1}, {0, 10, 100}, {0.01, -1, 100}, {1e300, 1e300, 10},
               {10, 0.01, 7}};
  for (const auto& c : cases) {
    m.StartFrequency = c.start;
    m.EndFrequency = c.end;
    ExpectSameSweep(m, c.n, "range " + std::to_string(c.start) + ".." + std::to_string(c.end));
  }
}

TEST(EvaluationEquivalence, SurfaceFilesAreTheSameBytes) {
  const std::vector<FrequencyModel> models = FixedModels();
  SurfaceGridRequest q;
  for (size_t k = 0; k < models.size(); ++k) {
    q.n = k == 0 ? 100 : 13;
    q.threads = 1 + static_cast<int32_t>(k % 3);
    ExpectSameGridFiles(models[k], q, "fixed model " + std::to_string(k));
  }
  // The default ranges with n = 5 put points on the lags' poles at sigma = -1 and on s = 0.
  q.n = 5;
  q.unitFactor = 1;
  ExpectSameGridFiles(models[0], q, "poles on the grid");
  for (unsigned seed = 500; seed < 540; ++seed) {
    ModelDice d(seed);
    const FrequencyModel m = RandomModel(d);
    q.n = d.pick(2, 30);
    q.threads = d.pick(1, 3);
    q.x1 = d.uni(-10, 0);
    q.x2 = d.pick(0, 6) == 0 ? q.x1 : d.uni(-5, 3);
    q.y1 = d.uni(0, 2);
    q.y2 = d.uni(0, 20);
    q.unitFactor = d.pick(0, 1) ? 6.2831855f : 1.0L;
    q.poleLimit = d.uni(0.5, 200);
    ExpectSameGridFiles(m, q, "seed " + std::to_string(seed));
    if (HasFatalFailure()) return;
  }
}

// Rows longer than the solver's batches of 64, with heights cut at the pole limit on both sides of
// a batch's end: a height's text made in one batch must not be taken for the next batch's.
TEST(EvaluationEquivalence, SurfaceFilesAreTheSameBytesAcrossBatchesAndCuts) {
  const struct {
    int32_t n, threads;
    long double poleLimit, x1, x2, y1, y2, unitFactor;
  } cases[] = {{64, 1, 0.7L, -4, 0, 0, 4, 6.2831855f},  {65, 1, 0.7L, -4, 0, 0, 4, 6.2831855f},
               {129, 2, 1.3L, -3, 1, 0, 2, 1},            {130, 1, 200, -8, 0.5L, 0.25L, 3, 1},
               {131, 3, 0.05L, -1.5L, -0.5L, 0, 0.5L, 1}, {66, 1, 2, -1, 1, 0, 1, 6.2831855f}};
  for (const auto& c : cases) {
    SurfaceGridRequest q;
    q.n = c.n;
    q.threads = c.threads;
    q.poleLimit = c.poleLimit;
    q.x1 = c.x1;
    q.x2 = c.x2;
    q.y1 = c.y1;
    q.y2 = c.y2;
    q.unitFactor = c.unitFactor;
    ExpectSameGridFiles(PiLoopWithTwoLags(), q, "n " + std::to_string(c.n) + " limit " + Show(c.poleLimit));
    if (HasFatalFailure()) return;
  }
}

TEST(EvaluationEquivalence, SurfaceRealTextIsTheSameBytes) {
  std::vector<long double> values{0.0L,
                                  -0.0L,
                                  1.0L,
                                  -1.0L,
                                  100.0L,
                                  9.9995L,
                                  9.9994999L,
                                  0.00012345L,
                                  1e-4000L,
                                  1e4000L,
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity(),
                                  std::numeric_limits<long double>::quiet_NaN()};
  std::mt19937_64 rng(3);
  for (int t = 0; t < 200000; ++t) {
    const int kind = static_cast<int>(rng() % 4);
    long double v = 0;
    if (kind == 0) {
      v = std::ldexp(static_cast<long double>(rng()) / 18446744073709551616.0L, static_cast<int>(rng() % 200) - 100);
    } else if (kind == 1) {
      // Near a rounding boundary of the four digits: k.5 / 1000 times a power of ten.
      const long double k = static_cast<long double>(1000 + rng() % 9000) + 0.5L;
      v = std::nextafter(k * std::pow(10.0L, static_cast<int>(rng() % 40) - 23), static_cast<long double>(rng() % 2));
    } else if (kind == 2) {
      v = static_cast<long double>(static_cast<int64_t>(rng() % 200001) - 100000) / 1000.0L;
    } else {
      uint64_t mantissa = rng() | (1ull << 63);
      const uint16_t top = static_cast<uint16_t>(rng() % 0x7fff) | static_cast<uint16_t>((rng() & 1) << 15);
      unsigned char bytes[16] = {};
      std::memcpy(bytes, &mantissa, 8);
      std::memcpy(bytes + 8, &top, 2);
      std::memcpy(&v, bytes, 10);
    }
    if (rng() % 2) v = -v;
    values.push_back(v);
  }
  for (long double v : values) ASSERT_EQ(SurfaceRealText(v), reference::SurfaceRealText(v)) << Show(v);
  const SurfaceRecord r{-0.5L, 12345.678L, 100, 7, -12345};
  std::string line;
  reference::AppendSurfaceTextLine(line, r);
  EXPECT_EQ(SurfaceTextLine(r), line);
}

}  // namespace
}  // namespace tavo
