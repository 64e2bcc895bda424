// The panel's texts before the start and its checks after it.
#include "frequency/analysis_panel.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

// PreparePanel returns the texts and also adjusts the counts in the settings. From the initial 624
// points the surface makes round(24.98) = 25 points per side and stores it in GridCount and
// PointCount. The locus panel leaves the sigma fields empty.
TEST(AnalysisPanelTest, InitialTexts) {
  AnalysisSettings s;
  const PanelTexts locus = PreparePanel(AnalysisMode::Locus, s);
  EXPECT_EQ(locus.lowerFreq, " 0.01");
  EXPECT_EQ(locus.upperFreq, "10.00");
  EXPECT_EQ(locus.pointCount, "   624");
  EXPECT_EQ(locus.sigmaLeft, "");
  EXPECT_EQ(s.PointCount, 624);

  AnalysisSettings t;
  const PanelTexts surface = PreparePanel(AnalysisMode::Surface, t);
  EXPECT_EQ(surface.lowerFreq, " 0.00");
  EXPECT_EQ(surface.upperFreq, " 4.00");
  EXPECT_EQ(surface.sigmaLeft, "-4.00");
  EXPECT_EQ(surface.sigmaRight, " 0.00");
  EXPECT_EQ(surface.poleLimit, "2.0000000");
  EXPECT_EQ(surface.pointCount, "    25");  // round(sqrt(624)) = 25
  EXPECT_EQ(t.GridCount, 25);
  EXPECT_EQ(t.PointCount, 25);
}

// The typed 20 is the number per side: PointCount keeps 20, GridCount becomes 20 * 20 = 400. The
// next surface panel takes the root of 400 and shows 20 again, while the locus panel shows the
// full 400.
TEST(AnalysisPanelTest, SurfaceCountIsSquaredForTheNextDialogs) {
  AnalysisSettings s;
  PanelTexts t = PreparePanel(AnalysisMode::Surface, s);
  t.pointCount = "20";
  FrequencyModel m;
  EXPECT_FALSE(AcceptPanel(AnalysisMode::Surface, t, s, m, 6.2831855f).any());
  EXPECT_EQ(s.GridCount, 400);
  EXPECT_EQ(s.PointCount, 20);
  // A copy, because PreparePanel changes the settings it is given and the locus check below has to
  // start from the same state.
  AnalysisSettings again = s;
  EXPECT_EQ(PreparePanel(AnalysisMode::Surface, again).pointCount, "    20");
  EXPECT_EQ(PreparePanel(AnalysisMode::Locus, s).pointCount, "   400");
}

// The texts stand in the order lower, upper, sigma left, sigma right, count, pole limit; the marks
// follow the same order without the pole limit, which is never marked. Equal bounds mark the upper
// or right field. Counts from 2 to 5000 are taken.
TEST(AnalysisPanelTest, EntryChecks) {
  struct Case {
    const char* name;
    AnalysisMode mode;
    PanelTexts texts;
    PanelMarks marks;
  };
  const AnalysisMode L = AnalysisMode::Locus, S = AnalysisMode::Surface;
  // For the table cases the limits are those of a 32-bit float, about 1.18e-38 to 3.40e38. 6e37 *
  // 6.2831855 is about 3.77e38 and too large, 5e37 gives 3.14e38 and fits, and 1e-40 gives
  // 6.3e-40, which is below the smallest normal number.
  const Case cases[] = {
      {"defaults", L, {" 0.01", "10.00", "", "", "   624", ""}, {}},
      {"lower 0 in locus mode", L, {"0", "10", "", "", "624", ""}, {true, false}},
      {"lower 0 in surface mode", S, {"0", "4", "-4", "0", "20", "2"}, {}},
      {"negative lower in surface mode", S, {"-1.5e0", "4", "-4", "0", "20", "2"}, {}},
      {"equal bounds", L, {"1", "1", "", "", "624", ""}, {false, true}},
      {"upper not a number", L, {"1", "1,5", "", "", "624", ""}, {false, true}},
      {"trailing blank", L, {"1 ", "2", "", "", "624", ""}, {true, false}},
      {"count 1", L, {"1", "2", "", "", "1", ""}, {false, false, false, false, true}},
      {"count 5001", L, {"1", "2", "", "", "5001", ""}, {false, false, false, false, true}},
      {"count 2", L, {"1", "2", "", "", "2", ""}, {}},
      {"count 5000", L, {"1", "2", "", "", "  5000", ""}, {}},
      {"count not whole", L, {"1", "2", "", "", "20.0", ""}, {false, false, false, false, true}},
      {"equal sigmas", S, {"0", "4", "-1", "-1", "20", "2"}, {false, false, false, true, false}},
      {"sigma not a number", S, {"0", "4", "x", "0", "20", "2"}, {false, false, true, false, false}},
      {"pole limit not a number", S, {"0", "4", "-4", "0", "20", "viel"}, {}},
      // The sweep's table holds omega = 2 pi f as a normal 32-bit number.
      {"lower below the table", L, {"1e-40", "10", "", "", "624", ""}, {true, false}},
      {"upper beyond the table", L, {"1", "6e37", "", "", "624", ""}, {false, true}},
      {"upper just inside the table", L, {"1", "5e37", "", "", "624", ""}, {}},
      {"the surface has no such table", S, {"0", "1e38", "-4", "0", "20", "2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New settings and a new model for each case, so that no accepted value carries over to the
    // next.
    AnalysisSettings s;
    FrequencyModel m;
    const PanelMarks got = AcceptPanel(c.mode, c.texts, s, m, 6.2831855f);
    EXPECT_EQ(got.lowerFreq, c.marks.lowerFreq);
    EXPECT_EQ(got.upperFreq, c.marks.upperFreq);
    EXPECT_EQ(got.sigmaLeft, c.marks.sigmaLeft);
    EXPECT_EQ(got.sigmaRight, c.marks.sigmaRight);
    EXPECT_EQ(got.pointCount, c.marks.pointCount);
  }
}

// The first call accepts everything, the second has a bad lower frequency, and both work on the
// same settings, so the second shows what a refused entry leaves untouched.
TEST(AnalysisPanelTest, AcceptedValuesAreRememberedAndSetTheModel) {
  AnalysisSettings s;
  FrequencyModel m;
  EXPECT_FALSE(AcceptPanel(AnalysisMode::Surface, {"-1", "3", "-2.5", "0.5", "30", "7.5"}, s, m, 6.2831855f).any());
  EXPECT_EQ(s.SurfaceLowerFreq, -1);
  EXPECT_EQ(s.SurfaceUpperFreq, 3);
  EXPECT_EQ(s.SigmaLeft, -2.5);
  EXPECT_EQ(s.SigmaRight, 0.5);
  EXPECT_EQ(s.PoleHeightLimit, 7.5L);
  // The model receives the bounds as typed: -1 stays -1 although the unit factor is 6.2831855.
  EXPECT_EQ(m.StartFrequency, -1);
  EXPECT_EQ(m.EndFrequency, 3);
  EXPECT_EQ(m.SigmaLeft, -2.5);
  EXPECT_EQ(m.SigmaRight, 0.5);
  EXPECT_EQ(s.LocusLowerFreq, 0.01);  // the other mode's values stay

  // A pole limit that is no number leaves the limit; a red lower frequency keeps the upper one
  // from being remembered.
  EXPECT_TRUE(AcceptPanel(AnalysisMode::Surface, {"x", "9", "-2.5", "0.5", "30", "hoch"}, s, m, 6.2831855f).any());
  EXPECT_EQ(s.PoleHeightLimit, 7.5L);
  // The typed 9 was valid in itself, but the marked lower bound keeps it out, so the 3 of the
  // first call remains.
  EXPECT_EQ(s.SurfaceUpperFreq, 3);
}

// The unit factor alone chooses the wording: 2 pi stands for frequencies in Hz, 1 for angular
// frequencies in 1/s. The mode chooses the title.
TEST(AnalysisPanelTest, UnitCaptions) {
  const PanelCaptions hz = PanelCaptionsFor(AnalysisMode::Locus, 6.2831855f);
  EXPECT_EQ(hz.title, "Ortskurve des Frequenzgangs und Bode-Diagramm");
  // No split is needed after \xFC here, since the r that follows is not a hex digit.
  EXPECT_EQ(hz.jOmegaRange, "Frequenzbereich f\xFCr j*Omega in Hz");
  EXPECT_EQ(hz.lowerFreq, "Untere Frequenz:");
  EXPECT_EQ(hz.upperFreqUnit, "Hz");
  EXPECT_EQ(hz.sigmaLeft, "Linke Frequenz");
  const PanelCaptions rad = PanelCaptionsFor(AnalysisMode::Surface, 1.0f);
  EXPECT_EQ(rad.title, "3D-Darstellung von  |G(s + jw)|");
  EXPECT_EQ(rad.jOmegaRange, "Kreisfrequenzbereich f\xFCr j*Omega in 1/s");
  EXPECT_EQ(rad.lowerFreq, "Untere Kreisfrequenz:");
  EXPECT_EQ(rad.upperFreq, "Obere Kreisfrequenz:");
  EXPECT_EQ(rad.sigmaRange, "Kreisfrequenzbereich f\xFCr Sigma in 1/s");
  EXPECT_EQ(rad.sigmaLeft, "Linke Kreisfrequenz");
  EXPECT_EQ(rad.sigmaRight, "Rechte Kreisfrequenz:");
  for (const std::string* u : {&rad.lowerFreqUnit, &rad.upperFreqUnit, &rad.sigmaLeftUnit, &rad.sigmaRightUnit})
    EXPECT_EQ(*u, "1/s");
}

// Leading blanks are skipped, but anything after the number refuses it. A value too large is
// refused while one too small becomes 0. "inf" and "0x10" are refused although the C function
// strtod would take them.
TEST(AnalysisPanelTest, NumberConversion) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {{"  1.5", true, 1.5}, {"-2E-3", true, -0.002}, {"+.5", true, 0.5}, {"3.", true, 3},
                        {"1e999", false, 0}, {"1e-999", true, 0}, {"inf", false, 0},  {"", false, 0},
                        {"1.5x", false, 0},  {"-", false, 0},     {"1e", false, 0},   {"0x10", false, 0}};
  for (const Case& c : cases) {
    // Set to a value that no case expects, so that a conversion which reports success without
    // storing a result is noticed.
    double v = -99;
    EXPECT_EQ(ConvertPanelReal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int32_t n = 0;
  EXPECT_TRUE(ConvertPanelInteger("  +12", n));
  EXPECT_EQ(n, 12);
  // A second sign is refused, and the number below exceeds 2147483647, the largest an int32_t can
  // hold.
  EXPECT_FALSE(ConvertPanelInteger("+-1", n));
  EXPECT_FALSE(ConvertPanelInteger("99999999999", n));
}

}  // namespace
}  // namespace tavo
