// The surface grid: heights with the pole rule, the two files byte for byte, the normalization, and
// the same files whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frequency/surface_grid.h"
#include "support/test_files.h"
#include "surface_models.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct GridRun {
  std::string binary, text;
  std::vector<std::pair<std::string, std::string>> progress;
  int32_t lastPointIndex = 0;
  HeightRange range;
};

// The grid's two files under their names in folder.
SurfaceGridFiles GridFilesIn(const fs::path& folder) {
  SurfaceGridFiles files;
  files.binaryPath = (folder / kSurfaceBinaryFileName).string();
  files.textPath = (folder / kSurfaceTextFileName).string();
  return files;
}

// The same, both already there with the contents "old binary" and "old text".
SurfaceGridFiles OldGridFilesIn(const fs::path& folder) {
  SurfaceGridFiles files = GridFilesIn(folder);
  WriteFileBytes(files.binaryPath, "old binary");
  WriteFileBytes(files.textPath, "old text");
  return files;
}

int RegularFileCount(const fs::path& folder) {
  int count = 0;
  for (const auto& e : fs::directory_iterator(folder)) count += e.is_regular_file();
  return count;
}

GridRun RunGrid(const TestFolder& folder, const FrequencyModel& model, const SurfaceGridRequest& request,
            bool normalize = false) {
  SurfaceGridFiles files = GridFilesIn(folder.path);
  GridRun r;
  std::string error;
  EXPECT_TRUE(ComputeGrid(model, request, files, r.lastPointIndex,
                          [&](const std::string& a, const std::string& b) { r.progress.emplace_back(a, b); }, error))
      << error;
  if (normalize) {
    EXPECT_TRUE(FindHeightRange(files, request.n, r.range, error)) << error;
    EXPECT_TRUE(Normalize(files, request.n, request.x1, request.x2, request.y1, request.y2, r.range, error))
        << error;
  }
  r.binary = ReadFileBytes(files.binaryPath);
  r.text = ReadFileBytes(files.textPath);
  return r;
}

std::vector<SurfaceRecord> Records(const std::string& bytes) {
  std::vector<SurfaceRecord> out;
  for (size_t at = 0; at + kSurfaceRecordSize <= bytes.size(); at += kSurfaceRecordSize)
    out.push_back(DecodeSurfaceRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
  return lines;
}

SurfaceGridRequest Request(int32_t n, long double x1, long double x2, long double y1, long double y2) {
  SurfaceGridRequest r;
  r.n = n;
  r.x1 = x1;
  r.x2 = x2;
  r.y1 = y1;
  r.y2 = y2;
  return r;
}

TEST(SurfaceRecordFormat, RealTextHasTwelveCharactersWithFourExponentDigits) {
  struct Case {
    long double value;
    const char* text;
  } cases[] = {{1, " 1.000E+0000"},      {-4, "-4.000E+0000"},        {0, " 0.000E+0000"},
               {2.0L / 3, " 6.667E-0001"}, {0.000123456L, " 1.235E-0004"}, {9.9996L, " 1.000E+0001"},
               {-12345.6L, "-1.235E+0004"}, {1e-300L, " 1.000E-0300"}};
  for (const Case& c : cases) EXPECT_EQ(SurfaceRealText(c.value), c.text) << static_cast<double>(c.value);
  EXPECT_EQ(SurfaceTextLine({-4, 0, 2, 1, 12}), "-4.000E+0000   0.000E+0000   2.000E+0000     1    12\r\n");
}

// The C library's exact rounding, reassembled into the field.
std::string PrintedReal(long double v) {
  char digits[48], buf[48];
  std::snprintf(digits, sizeof digits, "%.3Le", std::fabs(v));
  const int e = std::atoi(std::strchr(digits, 'e') + 1);
  std::snprintf(buf, sizeof buf, "%c%.5sE%c%04d", std::signbit(v) ? '-' : ' ', digits, e < 0 ? '-' : '+', e < 0 ? -e : e);
  return buf;
}

TEST(SurfaceRecordFormat, RealTextAgreesWithExactDecimalRoundingEverywhere) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int k = 0; k < 200000; ++k) {
    const long double v = static_cast<long double>(mantissa(random)) * std::pow(10.0L, exponent(random));
    ASSERT_EQ(SurfaceRealText(v), PrintedReal(v)) << static_cast<double>(v);
  }
  // Ties and powers of ten.
  for (long double v : {1.0625L, 1.0635L, 0.1L, 0.001L, 9999.5L, 99.995L, 1e27L, 1e-27L, 1e100L, 1e-100L})
    EXPECT_EQ(SurfaceRealText(v), PrintedReal(v)) << static_cast<double>(v);
}

// An 80-bit real from its significand and its sign-and-exponent field.
long double RealOfBytes(uint64_t significand, uint16_t top) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double v = 0;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// The text is the exactly rounded one for values of every kind, above all where a shortcut could
// slip: next to a tie, next to a power of ten, where the significand's last 11 bits decide, and
// across every binary exponent, normal or not.
TEST(SurfaceRecordFormat, RealTextAgreesWithExactDecimalRoundingForEveryKindOfValue) {
  constexpr uint16_t kBias = 16383;
  std::mt19937_64 random(2026);
  auto exponentIn = [&](int lo, int hi) {
    return static_cast<uint16_t>(kBias + lo + static_cast<int>(random() % static_cast<uint64_t>(hi - lo + 1)));
  };
  auto signOf = [&] { return static_cast<uint16_t>((random() & 1) << 15); };
  auto steps = [&](long double v) {
    const long double toward = (random() & 1) ? std::numeric_limits<long double>::infinity() : 0.0L;
    for (int k = static_cast<int>(random() % 4); k > 0; --k) v = std::nextafter(v, toward);
    return v;
  };
  const struct Family {
    const char* name;
    int count;
    std::function<long double()> make;
  } families[] = {
      {"every binary exponent", 400000,
       [&] { return RealOfBytes(random() | (1ull << 63), static_cast<uint16_t>(exponentIn(-16382, 16383) | signOf())); }},
      {"within the double powers", 800000,
       [&] { return RealOfBytes(random() | (1ull << 63), static_cast<uint16_t>(exponentIn(-90, 90) | signOf())); }},
      {"next to a tie of the four digits", 300000,
       [&] {
         const long double k = static_cast<long double>(1000 + random() % 9000) + 0.5L;
         const long double v = steps(k * std::pow(10.0L, static_cast<int>(random() % 51) - 28));
         return (random() & 1) ? -v : v;
       }},
      {"next to a power of ten and to 9999.5", 200000,
       [&] {
         const long double base = (random() & 1) ? 1.0L : 9.9995L;
         return steps(base * std::pow(10.0L, static_cast<int>(random() % 61) - 30));
       }},
      {"the last 11 bits decide", 300000,
       [&] {
         const uint64_t lows[] = {0x7ff, 0x400, 0x3ff, 0x001, 0};
         const uint64_t significand = ((random() | (1ull << 63)) & ~uint64_t{0x7ff}) | lows[random() % 5];
         return RealOfBytes(significand, static_cast<uint16_t>(exponentIn(-90, 90) | signOf()));
       }},
      {"subnormal", 50000, [&] { return RealOfBytes(random() >> (random() % 63 + 1), signOf()); }},
  };
  for (const Family& f : families)
    for (int k = 0; k < f.count; ++k) {
      const long double v = f.make();
      const std::string text = SurfaceRealText(v);
      ASSERT_EQ(text, PrintedReal(v)) << f.name << ": " << static_cast<double>(v);
      ASSERT_EQ(text.size(), 12u) << f.name;
    }
  const long double limits[] = {0.0L,
                                -0.0L,
                                std::numeric_limits<long double>::denorm_min(),
                                -std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::max(),
                                -std::numeric_limits<long double>::max(),
                                static_cast<long double>(std::numeric_limits<double>::max()),
                                static_cast<long double>(std::numeric_limits<double>::denorm_min())};
  for (long double v : limits) EXPECT_EQ(SurfaceRealText(v), PrintedReal(v)) << static_cast<double>(v);
  // Not numbers: the C library's text, padded to the field.
  const struct {
    long double value;
    const char* text;
  } others[] = {{std::numeric_limits<long double>::infinity(), "         inf"},
                {-std::numeric_limits<long double>::infinity(), "        -inf"},
                {std::numeric_limits<long double>::quiet_NaN(), "         nan"}};
  for (const auto& c : others) EXPECT_EQ(SurfaceRealText(c.value), c.text);
}

TEST(SurfaceRecordFormat, RecordBytesAreLittleEndianRealsZeroBytesAndIndices) {
  unsigned char bytes[kSurfaceRecordSize];
  EncodeSurfaceRecord({1, -2, 0.5L, 3, 258}, bytes);
  const unsigned char one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};  // 1.0 as an 80-bit real
  EXPECT_EQ(std::memcmp(bytes, one, 10), 0);
  EXPECT_EQ(bytes[19], 0xC0);  // sign and exponent of -2
  EXPECT_EQ(bytes[30], 0);
  EXPECT_EQ(bytes[31], 0);
  const unsigned char indices[8] = {3, 0, 0, 0, 2, 1, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 32, indices, 8), 0);
  const SurfaceRecord back = DecodeSurfaceRecord(bytes);
  EXPECT_EQ(back.x, 1);
  EXPECT_EQ(back.y, -2);
  EXPECT_EQ(back.z, 0.5L);
  EXPECT_EQ(back.i, 3);
  EXPECT_EQ(back.j, 258);
}

TEST(SurfacePoints, AreReadFromTheMappedFileAndAShortFileIsRefused) {
  TestFolder folder("tavo_surface_points");
  const std::string path = (folder.path / "points.dpl").string();
  std::string bytes;
  for (int32_t i = 1; i <= 2; ++i)
    for (int32_t j = 1; j <= 2; ++j) {
      unsigned char rec[kSurfaceRecordSize];
      EncodeSurfaceRecord({0.25L * i, 0.5L * j, 0.125L * (i + j), i, j}, rec);
      bytes.append(reinterpret_cast<const char*>(rec), kSurfaceRecordSize);
    }
  WriteFileBytes(path, bytes);
  std::string error;
  SurfacePointFile points;
  ASSERT_TRUE(OpenSurfacePoints(points, path, 2, error)) << error;
  const SurfaceRecord p = ReadSurfacePoint(points, 2, 1);
  EXPECT_EQ(p.x, 0.5L);
  EXPECT_EQ(p.y, 0.5L);
  EXPECT_EQ(p.z, 0.375L);
  ReadSurfacePoint(points, 3, 1);  // outside the grid
  EXPECT_TRUE(points.failed);
  // A file shorter than the grid it claims to hold would fault when mapped: it is refused.
  SurfacePointFile tooShort;
  EXPECT_FALSE(OpenSurfacePoints(tooShort, path, 3, error));
  SurfacePointFile missing;
  EXPECT_FALSE(OpenSurfacePoints(missing, (folder.path / "none.dpl").string(), 2, error));
}

TEST(SurfaceGrid, TwoPointsPerAxisGiveTheFourCornersByFrequencyThenSigma) {
  TestFolder folder("tavo_surface_grid");
  const GridRun r = RunGrid(folder, SingleBlock(CodePT1, {2.0, 1.0}), Request(2, -4, 0, 0, 4));
  ASSERT_EQ(r.binary.size(), 4u * kSurfaceRecordSize);
  const std::vector<SurfaceRecord> rec = Records(r.binary);
  const int32_t order[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rec[k].i, order[k][0]);
    EXPECT_EQ(rec[k].j, order[k][1]);
    EXPECT_EQ(rec[k].x, rec[k].j == 1 ? -4 : 0);
    EXPECT_EQ(rec[k].y, rec[k].i == 1 ? 0 : 4);
  }
  const std::vector<std::string> lines = Lines(r.text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 26), " 0.000E+0000   0.000E+0000");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 12), "     2     2");
  EXPECT_EQ(r.lastPointIndex, 4);
}

TEST(SurfaceGrid, CoordinatesAdvanceByRepeatedAddition) {
  TestFolder folder("tavo_surface_grid");
  const SurfaceGridRequest q = Request(25, -4, 0.3L, 0.1L, 4);
  const std::vector<SurfaceRecord> rec = Records(RunGrid(folder, SingleBlock(CodeP, {1.0}), q).binary);
  const long double ds = (q.x2 - q.x1) / 24, df = (q.y2 - q.y1) / 24;
  long double f = q.y1 - df;
  for (int32_t i = 1; i <= 25; ++i) {
    f += df;
    long double s = q.x1 - ds;
    for (int32_t j = 1; j <= 25; ++j) {
      s += ds;
      const SurfaceRecord& r = rec[static_cast<size_t>((i - 1) * 25 + (j - 1))];
      ASSERT_EQ(r.x, s) << i << " " << j;
      ASSERT_EQ(r.y, f) << i << " " << j;
    }
  }
}

// A PT1 with K = 2 has |G| = 2 at s = 0, above the limit 1.5; its pole s = -1/T lies on the grid.
TEST(SurfaceGrid, HeightsAboveThePoleLimitHaveExactlyTheLimitInBothFiles) {
  TestFolder folder("tavo_surface_grid");
  SurfaceGridRequest q = Request(2, -1, 0, 0, 1);
  q.unitFactor = 1;
  q.poleLimit = 1.5L;
  const GridRun r = RunGrid(folder, SingleBlock(CodePT1, {2.0, 1.0}), q);
  const std::vector<SurfaceRecord> rec = Records(r.binary);
  EXPECT_EQ(rec[0].z, 1.5L);  // sigma -1, omega 0: the pole
  EXPECT_EQ(rec[1].z, 1.5L);  // s = 0: |G| = 2
  EXPECT_LT(rec[3].z, 1.5L);  // s = j: |G| = sqrt 2
  const std::vector<std::string> lines = Lines(r.text);
  EXPECT_EQ(lines[0], "-1.000E+0000   0.000E+0000   1.500E+0000     1     1");
  EXPECT_EQ(lines[1], " 0.000E+0000   0.000E+0000   1.500E+0000     1     2");
  EXPECT_EQ(lines[3], " 0.000E+0000   1.000E+0000   1.414E+0000     2     2");
}

// Heights at poles: the cap of 100 whatever was evaluated before; no dip to 0 at a block's pole.
TEST(SurfaceGrid, PolePointsGetTheCapIndependentOfOrder) {
  struct Case {
    const char* name;
    FrequencyModel model;
    long double sigma, omega;
    bool pole;
  } cases[] = {
      {"PT1 at -1/T", SingleBlock(CodePT1, {2.0, 0.5}), -2, 0, true},
      {"I at 0", SingleBlock(CodeI, {1.0}), 0, 0, true},
      {"PI at 0", SingleBlock(CodePI, {1.0, 2.0, 0.0}), 0, 0, true},
      {"band-pass pole", SingleBlock(CodeBandPass, {1.0, 1.0, 0.0}), 0, 6.283185307179586477L, true},
      {"singular loop at -1", IntegratorLoop(), -1, 0, true},
      {"loop off the pole", IntegratorLoop(), 0, 1, false},
      {"sample-and-hold at 0", SingleBlock(CodeSampleHold, {0.5}), 0, 0, false},
  };
  for (const Case& c : cases) {
    for (bool warmFirst : {false, true}) {
      auto storage = std::make_unique<PointSolverStorage>();
      if (warmFirst) SurfaceMagnitude(c.model, *storage, 0.3L, 0.7L);
      const long double h = SurfaceMagnitude(c.model, *storage, c.sigma, c.omega);
      if (c.pole)
        EXPECT_EQ(h, kSurfaceHeightCap) << c.name;
      else
        EXPECT_LT(h, kSurfaceHeightCap) << c.name;
    }
  }
  // Off the pole the value is |G|: 1 / |1 + j| for the loop.
  auto storage = std::make_unique<PointSolverStorage>();
  EXPECT_NEAR(static_cast<double>(SurfaceMagnitude(IntegratorLoop(), *storage, 0, 1)), std::sqrt(0.5), 1e-15);
}

// A P loop (K = 1, G = 1/2) with an I block that nothing feeds.
FrequencyModel PLoopWithIdleIntegrator() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodeI, {}, {1.0});
  AddBlock(m, CodeP, {1, -3}, {1.0});
  return m;
}

// Input -> PID (KR 2, Tn 0.5, Tv 0.1) -> PT1 (K 1, T 1), fed back with minus.
FrequencyModel PidLoop() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodePID, {1, -3}, {2.0, 0.5, 0.1});
  AddBlock(m, CodePT1, {2}, {1.0, 1.0});
  return m;
}

// Input -> PT1 (K 1, T 1) -> P (K 1), fed back with minus: G = 1 / (s + 2), 1 at the lag's pole.
FrequencyModel LagLoop() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodePT1, {1, -3}, {1.0, 1.0});
  AddBlock(m, CodeP, {2}, {1.0});
  return m;
}

// At a block's own pole the point takes the limit of G: the block's row multiplied through by its
// denominator. Poles the loop cancels raise nothing, an idle block has no influence, the
// sample-and-hold passes DC.
TEST(SurfaceGrid, BlockPolesTakeTheLimitOfG) {
  struct Case {
    const char* name;
    FrequencyModel model;
    long double sigma, omega, height;
  } cases[] = {
      {"integrator loop at 0", IntegratorLoop(), 0, 0, 1},
      {"PI loop with two lags at 0", PiLoopWithTwoLags(), 0, 0, 1},
      {"P loop with an idle I block at 0", PLoopWithIdleIntegrator(), 0, 0, 0.5L},
      {"PID loop at 0", PidLoop(), 0, 0, 1},
      {"PI loop on the lags' double pole", PiLoopWithTwoLags(), -1, 0, 1},
      {"lag loop at the lag's pole", LagLoop(), -1, 0, 1},
      {"sample-and-hold at 0", SingleBlock(CodeSampleHold, {0.5}), 0, 0, 1},
  };
  for (const Case& c : cases) {
    for (bool warmFirst : {false, true}) {
      auto storage = std::make_unique<PointSolverStorage>();
      if (warmFirst) SurfaceMagnitude(c.model, *storage, 0.3L, 0.7L);
      ComplexValue g;
      const long double h = SurfaceMagnitude(c.model, *storage, c.sigma, c.omega, &g);
      EXPECT_NEAR(static_cast<double>(h), static_cast<double>(c.height), 1e-15) << c.name;
      EXPECT_NEAR(static_cast<double>(g.im), 0, 1e-15) << c.name;
    }
  }
}

// The PI example loop on a grid whose corner is exactly s = 0: |G| = 1 there, below the pole limit.
TEST(SurfaceGrid, PiLoopAtTheOriginIsOneInBothFiles) {
  TestFolder folder("tavo_surface_grid");
  SurfaceGridRequest q = Request(2, -1, 0, 0, 1);
  q.poleLimit = 5;
  const GridRun r = RunGrid(folder, PiLoopWithTwoLags(), q);
  const std::vector<SurfaceRecord> rec = Records(r.binary);
  EXPECT_EQ(rec[1].z, 1.0L);
  EXPECT_EQ(Lines(r.text)[1], " 0.000E+0000   0.000E+0000   1.000E+0000     1     2");
}

TEST(SurfaceGrid, NormalizedFileHoldsTheUnitCubeAndTheTextKeepsPanelUnits) {
  TestFolder folder("tavo_surface_grid");
  const SurfaceGridRequest q = Request(5, -4, 0, 0, 4);
  const GridRun r = RunGrid(folder, PiLoopWithTwoLags(), q, true);
  const std::vector<SurfaceRecord> rec = Records(r.binary);
  ASSERT_EQ(rec.size(), 25u);
  long double zMin = 1, zMax = 0;
  for (const SurfaceRecord& x : rec) {
    for (long double v : {x.x, x.y, x.z}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
    }
    EXPECT_EQ(x.x, (x.j - 1) / 4.0L);
    EXPECT_NEAR(static_cast<double>(x.y), (x.i - 1) / 4.0, 1e-18);
    zMin = std::min(zMin, x.z);
    zMax = std::max(zMax, x.z);
  }
  EXPECT_EQ(zMin, 0);
  EXPECT_EQ(zMax, 1);
  const std::vector<std::string> lines = Lines(r.text);
  EXPECT_EQ(lines[0].substr(0, 26), "-4.000E+0000   0.000E+0000");
  EXPECT_EQ(lines[24].substr(0, 26), " 0.000E+0000   4.000E+0000");
}

TEST(SurfaceGrid, FlatSurfaceNormalizesToTheFloor) {
  TestFolder folder("tavo_surface_grid");
  const GridRun r = RunGrid(folder, SingleBlock(CodeP, {0.7}), Request(3, -4, 0, 0, 4), true);
  for (const SurfaceRecord& x : Records(r.binary)) EXPECT_EQ(x.z, 0);
}

// The grid normalized before it takes its name is the grid, its range and Normalize one after the
// other: the same bytes in both files, the same range to the bit, the same captions.
TEST(SurfaceGrid, NormalizedGridIsTheGridThenItsRangeThenItsNormalization) {
  const struct Case {
    const char* name;
    FrequencyModel model;
    int32_t n, threads;
    long double x1, x2, y1, y2, poleLimit;
  } cases[] = {
      {"PI loop", PiLoopWithTwoLags(), 25, 1, -4, 0, 0, 4, 2},
      {"cut at the limit across batches", PiLoopWithTwoLags(), 130, 1, -3, 1, 0, 2, 0.8L},
      {"threads", PiLoopWithTwoLags(), 70, 3, -3, 0.5L, 0, 2, 5},
      {"flat surface", SingleBlock(CodeP, {0.7}), 9, 1, -4, 0, 0, 4, 2},
      {"every height at the limit", SingleBlock(CodeP, {3.0}), 4, 2, -4, 0, 0, 4, 2},
      {"empty sigma range", SingleBlock(CodePT1, {2.0, 1.0}), 6, 1, -2, -2, 0, 4, 2},
      {"two points", IntegratorLoop(), 2, 1, -1, 0, 0, 1, 50},
      {"descending ranges", SingleBlock(CodePT1, {2.0, 1.0}), 11, 2, 0.5L, -3, 3, 0.25L, 1.5L},
      // Heights below zero: the range is searched as reals.
      {"negative pole limit", PiLoopWithTwoLags(), 12, 1, -4, 0, 0, 4, -1},
      {"pole limit minus zero", PiLoopWithTwoLags(), 7, 1, -4, 0, 0, 4, -0.0L},
      {"zero heights", SingleBlock(CodeP, {0.0}), 5, 1, -4, 0, 0, 4, 2},
      // G = s: zero at the corner s = 0 only, every other height cut to -0, which the range keeps
      // as the first of the equal heights.
      {"a zero among heights cut to minus zero", SingleBlock(CodeD, {1.0}), 3, 1, -1, 0, 0, 1, -0.0L},
  };
  for (const Case& c : cases) {
    SurfaceGridRequest q = Request(c.n, c.x1, c.x2, c.y1, c.y2);
    q.threads = c.threads;
    q.poleLimit = c.poleLimit;
    TestFolder separate("tavo_grid_separate"), together("tavo_grid_together");
    const GridRun expected = RunGrid(separate, c.model, q, true);
    SurfaceGridFiles files = GridFilesIn(together.path);
    int32_t index = 0;
    std::vector<std::pair<std::string, std::string>> progress;
    HeightRange range;
    range.zMin = range.zMax = -7;  // overwritten
    std::string error;
    ASSERT_TRUE(ComputeNormalizedGrid(
        c.model, q, files, index, [&](const std::string& a, const std::string& b) { progress.emplace_back(a, b); },
        range, error))
        << c.name << ": " << error;
    EXPECT_TRUE(ReadFileBytes(files.binaryPath) == expected.binary) << c.name;
    EXPECT_TRUE(ReadFileBytes(files.textPath) == expected.text) << c.name;
    EXPECT_EQ(std::memcmp(&range.zMin, &expected.range.zMin, 10), 0) << c.name;
    EXPECT_EQ(std::memcmp(&range.zMax, &expected.range.zMax, 10), 0) << c.name;
    EXPECT_EQ(progress, expected.progress) << c.name;
    EXPECT_EQ(index, expected.lastPointIndex) << c.name;
    // This run's binary file is the normalized one, for the drawing to map.
    SurfacePointFile points;
    ASSERT_TRUE(OpenSurfacePoints(points, files, c.n, error)) << c.name << ": " << error;
    const SurfaceRecord last = ReadSurfacePoint(points, c.n, c.n);
    EXPECT_EQ(std::memcmp(&last, expected.binary.data() + expected.binary.size() - kSurfaceRecordSize, 10), 0) << c.name;
    EXPECT_EQ(RegularFileCount(together.path), 2) << c.name << ": no temporary file is left";
  }
}

TEST(SurfaceGrid, ProgressShowsEveryFortiethPointOnTheCallersThread) {
  TestFolder folder("tavo_surface_grid");
  SurfaceGridRequest q = Request(7, -4, 0, 0, 4);
  q.threads = 3;
  const GridRun r = RunGrid(folder, SingleBlock(CodePT1, {2.0, 1.0}), q);
  ASSERT_EQ(r.progress.size(), 2u);  // points 0 and 40 of 49
  EXPECT_EQ(r.progress[0].first, PointPositionCaption(-4 * 6.2831855f, 0));
  EXPECT_EQ(r.progress[0].second, PointValueCaption({2.0L / (1 - 4 * 6.2831855f), 0}));
}

TEST(SurfaceGrid, ThreadsWriteTheSameFilesAsOne) {
  struct Case {
    int32_t n, threads;
  } cases[] = {{37, 4}, {37, 7}, {600, 3}};  // 600: several rounds of rows
  for (const Case& c : cases) {
    TestFolder one("tavo_surface_one"), many("tavo_surface_many");
    SurfaceGridRequest q = Request(c.n, -3, 0.5L, 0, 2);
    q.poleLimit = 5;
    q.threads = 1;
    const GridRun a = RunGrid(one, PiLoopWithTwoLags(), q);
    q.threads = c.threads;
    const GridRun b = RunGrid(many, PiLoopWithTwoLags(), q);
    ASSERT_EQ(a.binary.size(), static_cast<size_t>(c.n) * c.n * kSurfaceRecordSize);
    EXPECT_TRUE(a.binary == b.binary) << c.n << " " << c.threads;
    EXPECT_TRUE(a.text == b.text) << c.n << " " << c.threads;
    EXPECT_EQ(a.progress, b.progress);
  }
}

TEST(SurfaceGrid, UnwritableFolderAndShortFileAreReported) {
  TestFolder folder("tavo_surface_grid");
  SurfaceGridFiles files;
  files.binaryPath = (folder.path / "missing" / kSurfaceBinaryFileName).string();
  files.textPath = (folder.path / kSurfaceTextFileName).string();
  int32_t index = 0;
  std::string error;
  EXPECT_FALSE(ComputeGrid(SingleBlock(CodeP, {1.0}), Request(3, 0, 1, 0, 1), files, index, nullptr, error));
  EXPECT_FALSE(error.empty());
  HeightRange range;
  EXPECT_FALSE(FindHeightRange(files, 3, range, error));  // no grid was written
  SurfaceGridFiles shortGrid;
  shortGrid.binaryPath = (folder.path / "short.dpl").string();
  shortGrid.binary = std::make_shared<OutputFile>();
  ASSERT_TRUE(shortGrid.binary->open(shortGrid.binaryPath));
  shortGrid.binary->append(std::string(3 * kSurfaceRecordSize, '\0'));
  ASSERT_TRUE(shortGrid.binary->commit());
  EXPECT_FALSE(FindHeightRange(shortGrid, 2, range, error));
  EXPECT_FALSE(Normalize(shortGrid, 2, 0, 1, 0, 1, range, error));
}

// A disk that fills while the grid is written: the write error, both targets as they were and no
// file of the run's own left, whichever file the disk fills in.
TEST(SurfaceGrid, FullDiskKeepsTheOldFilesAndLeavesNoTemporaryOne) {
  const struct Case {
    bool normalized;
    rlim_t limit;  // the binary file has 36000 bytes, the text 48600
    int32_t threads;
  } cases[] = {{false, 4096, 1}, {false, 40000, 1}, {true, 4096, 1}, {true, 40000, 1}, {true, 200000, 1},
               {false, 4096, 3}, {true, 40000, 3},  {true, 200000, 3}};
  for (const Case& c : cases) {
    TestFolder folder("tavo_grid_full");
    SurfaceGridFiles files = OldGridFilesIn(folder.path);
    SurfaceGridRequest q = Request(30, -4, 0, 0, 4);
    q.threads = c.threads;
    int32_t index = 0;
    HeightRange range;
    std::string error;
    bool written = false;
    {
      FileSizeLimit limit(c.limit);
      written = c.normalized ? ComputeNormalizedGrid(PiLoopWithTwoLags(), q, files, index, nullptr, range, error)
                             : ComputeGrid(PiLoopWithTwoLags(), q, files, index, nullptr, error);
    }
    const std::string what =
        std::to_string(c.limit) + (c.normalized ? " normalized" : "") + " on " + std::to_string(c.threads);
    if (c.limit > 100000) {
      // Room enough: the same run succeeds.
      EXPECT_TRUE(written) << what << ": " << error;
      continue;
    }
    EXPECT_FALSE(written) << what;
    EXPECT_NE(error.find("kann nicht geschrieben werden"), std::string::npos) << what << ": " << error;
    EXPECT_TRUE(ReadFileBytes(files.binaryPath) == "old binary") << what;
    EXPECT_TRUE(ReadFileBytes(files.textPath) == "old text") << what;
    EXPECT_EQ(RegularFileCount(folder.path), 2) << what;
  }
}

// A grid stopped between rows leaves both targets as they were and no file of its own behind,
// whatever the number of threads; it is asked once per row written, until it says stop.
TEST(SurfaceGrid, StoppedGridLeavesTheOldFilesAndNoTemporaryOne) {
  struct Case {
    int32_t threads;
    int stopAfterRows;
    bool normalized;
    int32_t n = 40;  // 600: two rounds of rows, the first written while the second is computed
  } const cases[] = {{1, 1, false},     {1, 7, false},      {4, 1, false},        {4, 12, false},
                     {1, 40, true},     {4, 40, true},      {1, 3, true},         {3, 500, false, 600},
                     {3, 437, true, 600}, {3, 600, true, 600}};
  for (const Case& c : cases) {
    TestFolder folder("tavo_grid_stop");
    SurfaceGridFiles files = OldGridFilesIn(folder.path);
    SurfaceGridRequest q = Request(c.n, -4, 0, 0, 4);
    q.threads = c.threads;
    int asked = 0;
    q.cancelled = [&] { return ++asked == c.stopAfterRows; };
    int32_t index = 0;
    std::string error;
    HeightRange range;
    EXPECT_FALSE(c.normalized
                     ? ComputeNormalizedGrid(SingleBlock(CodePT1, {2.0, 1.0}), q, files, index, nullptr, range, error)
                     : ComputeGrid(SingleBlock(CodePT1, {2.0, 1.0}), q, files, index, nullptr, error))
        << c.threads;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(asked, c.stopAfterRows) << c.threads;
    EXPECT_EQ(ReadFileBytes(files.binaryPath), "old binary") << c.threads;
    EXPECT_EQ(ReadFileBytes(files.textPath), "old text") << c.threads;
    EXPECT_EQ(RegularFileCount(folder.path), 2) << c.threads;
  }
}

}  // namespace
}  // namespace tavo
