/*
 * Turns the remembered analysis settings into panel texts and the edited texts back into settings
 * and model ranges. PreparePanel runs before the user edits, AcceptPanel after each start; both
 * work on the same AnalysisSettings, whose GridCount is folded by the first and squared again by
 * the second in surface mode. The strict text conversions leave their target untouched on failure,
 * which AcceptPanel relies on for its zero defaults.
 */
#include "frequency/analysis_panel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "diagram/dwk_format.h"

namespace tavo {

namespace {

// Drops spaces only, no tabs. The view points into text, which must outlive it.
std::string_view WithoutLeadingBlanks(const std::string& text) {
  std::string_view t(text);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

}  // namespace

bool ConvertPanelReal(const std::string& text, double& value) {
  std::string_view t = WithoutLeadingBlanks(text);
  if (t.empty() || DecimalRealLength(t) != t.size()) return false;
  // from_chars takes a leading minus but no plus.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (p != t.data() + t.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // An underflow is a zero; an overflow no number.
    const size_t e = t.find_first_of("eE");
    // The exponent's sign tells the two range errors apart: "1e-400" becomes 0, "1e400" is
    // refused.
    if (e == std::string_view::npos || e + 1 >= t.size() || t[e + 1] != '-') return false;
    v = 0;
  } else if (ec != std::errc() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

bool ConvertPanelInteger(const std::string& text, int32_t& value) {
  std::string_view t = WithoutLeadingBlanks(text);
  const bool plus = !t.empty() && t.front() == '+';
  if (plus) t.remove_prefix(1);
  // A digit must follow the plus; otherwise "+-5" would reach from_chars as "-5" and pass.
  if (t.empty() || (plus && !(t.front() >= '0' && t.front() <= '9'))) return false;
  int32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  value = v;
  return true;
}

std::string FixedText(long double value, int width, int decimals) {
  char buf[96];
  // The width is a minimum: 0.01 with 5 and 2 gives " 0.01", while longer numbers widen the text.
  std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, value);
  return buf;
}

PanelCaptions PanelCaptionsFor(AnalysisMode mode, float factor) {
  PanelCaptions c;
  c.title = mode == AnalysisMode::Surface ? "3D-Darstellung von  |G(s + jw)|"
                                          : "Ortskurve des Frequenzgangs und Bode-Diagramm";
  // An exact comparison: a factor other than 1.0f is labelled as Hz.
  const bool angular = factor == 1.0f;
  // \xFC is u-umlaut in Windows-1252.
  c.jOmegaRange = angular ? "Kreisfrequenzbereich f\xFCr j*Omega in 1/s" : "Frequenzbereich f\xFCr j*Omega in Hz";
  c.lowerFreq = angular ? "Untere Kreisfrequenz:" : "Untere Frequenz:";
  c.upperFreq = angular ? "Obere Kreisfrequenz:" : "Obere Frequenz:";
  c.sigmaRange = angular ? "Kreisfrequenzbereich f\xFCr Sigma in 1/s" : "Frequenzbereich f\xFCr Sigma in Hz";
  c.sigmaLeft = angular ? "Linke Kreisfrequenz" : "Linke Frequenz";
  c.sigmaRight = angular ? "Rechte Kreisfrequenz:" : "Rechte Frequenz:";
  const char* unit = angular ? "1/s" : "Hz";
  c.lowerFreqUnit = c.upperFreqUnit = c.sigmaLeftUnit = c.sigmaRightUnit = unit;
  // The sweep counts intervals between the bounds, the surface points on each axis. \xF6 is o-umlaut.
  c.pointCount = "Anzahl der St\xFCtzstellen je Achse:";  // the panel's one caption for both modes
  c.poleLimit = "Maximal dargestellte Polh\xF6he:";
  return c;
}

PanelTexts PreparePanel(AnalysisMode mode, AnalysisSettings& s) {
  PanelTexts t;
  if (mode == AnalysisMode::Surface) {
    t.sigmaLeft = FixedText(s.SigmaLeft, 5, 2);
    t.sigmaRight = FixedText(s.SigmaRight, 5, 2);
    t.lowerFreq = FixedText(s.SurfaceLowerFreq, 5, 2);
    t.upperFreq = FixedText(s.SurfaceUpperFreq, 5, 2);
    t.poleLimit = FixedText(s.PoleHeightLimit, 3, 7);
    // Rounded, not truncated: the default 624 has the root 24.98 and gives 25 per axis.
    // AcceptPanel stores 25 * 25 = 625, which folds back to 25.
    s.GridCount = static_cast<int32_t>(std::rint(std::sqrt(static_cast<double>(s.GridCount))));
  } else {
    t.lowerFreq = FixedText(s.LocusLowerFreq, 5, 2);
    t.upperFreq = FixedText(s.LocusUpperFreq, 5, 2);
  }
  s.PointCount = s.GridCount;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6d", s.GridCount);
  t.pointCount = buf;
  return t;
}

bool OmegaFitsTable(double frequency, float unitFactor) {
  // The product is formed in long double before the range test. A frequency of 0 fails it, as does
  // a NaN.
  const long double omega = static_cast<long double>(frequency) * unitFactor;
  return omega >= kMinTableOmega && omega <= kMaxTableOmega;
}

PanelMarks AcceptPanel(AnalysisMode mode, const PanelTexts& t, AnalysisSettings& s, FrequencyModel& model,
                       float unitFactor) {
  const bool surface = mode == AnalysisMode::Surface;
  PanelMarks marks;
  bool valid = true;

  // A bound that is no number is not compared with the other one.
  double lower = 0;
  const bool lowerNumber = ConvertPanelReal(t.lowerFreq, lower);
  if (!lowerNumber || (!surface && !OmegaFitsTable(lower, unitFactor))) {
    valid = false;
    marks.lowerFreq = true;
  }
  // valid is shared by both frequency bounds. With lower "3" and upper "2" the 3 is remembered and
  // only upper is marked; with lower "abc" and upper "5" only lower is marked, yet the 5 is not
  // remembered either.
  if (valid) (surface ? s.SurfaceLowerFreq : s.LocusLowerFreq) = lower;
  // The model gets the bound even when it is marked, 0 if the text is no number, so its range
  // counts only when no mark is set.
  model.StartFrequency = lower;

  double upper = 0;
  if (!ConvertPanelReal(t.upperFreq, upper) || (lowerNumber && lower >= upper) ||
      (!surface && !OmegaFitsTable(upper, unitFactor))) {
    valid = false;
    marks.upperFreq = true;
  }
  if (valid) (surface ? s.SurfaceUpperFreq : s.LocusUpperFreq) = upper;
  model.EndFrequency = upper;

  if (surface) {
    double left = 0;
    const bool leftNumber = ConvertPanelReal(t.sigmaLeft, left);
    if (!leftNumber) {
      marks.sigmaLeft = true;
    } else {
      // Unlike the frequencies, each sigma bound is remembered on its own, whatever the other
      // fields hold.
      s.SigmaLeft = left;
    }
    model.SigmaLeft = left;
    double right = 0;
    if (!ConvertPanelReal(t.sigmaRight, right) || (leftNumber && right <= left)) {
      marks.sigmaRight = true;
    } else {
      s.SigmaRight = right;
    }
    model.SigmaRight = right;
  }

  int32_t count = 0;
  if (!ConvertPanelInteger(t.pointCount, count) || count < kMinPointCount || count > kMaxPointCount) {
    marks.pointCount = true;
  } else {
    s.PointCount = count;
    // At most 5000 * 5000 = 25,000,000, which fits 32 bits; raising kMaxPointCount past 46340
    // would overflow.
    s.GridCount = surface ? count * count : count;
  }

  double limit = 0;
  // An unreadable pole limit sets no mark and does not hold up the start: the previous limit
  // stays.
  if (surface && ConvertPanelReal(t.poleLimit, limit)) s.PoleHeightLimit = limit;
  return marks;
}

}  // namespace tavo
