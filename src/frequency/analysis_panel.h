// The frequency settings of the model builder's panel as data: the texts and captions the panel
// shows before the start button, and the checks of the entries after it. The panel widgets call
// these; nothing here waits or draws.
//
//   PreparePanel      captions and field texts for the mode, GridCount folded to a per-axis
//                     count in surface mode
//   (user edits the fields and presses bt_Start)
//   AcceptPanel       converts the texts, remembers what is valid, returns the fields to mark red;
//                     with any field red the panel waits for the next start
#pragma once

#include <cstdint>
#include <string>

#include "frequency/frequency_model.h"
#include "frequency/model_file.h"

namespace tavo {

constexpr int32_t kMinPointCount = 2;
constexpr int32_t kMaxPointCount = 5000;

// The values the panel shows at the next analysis, kept for the program run.
struct AnalysisSettings {
  double LocusLowerFreq = 0.01;
  double LocusUpperFreq = 10.0;
  double SurfaceLowerFreq = 0.0;
  double SurfaceUpperFreq = 4.0;
  double SigmaLeft = -4.0;
  double SigmaRight = 0.0;
  int32_t GridCount = 624;  // surface mode: the square of the per-axis count
  long double PoleHeightLimit = 2.0L;
  // Frequency intervals of the sweep, or points per axis of the surface.
  int32_t PointCount = 5000;
};

// The entry fields' texts (Windows-1252).
struct PanelTexts {
  std::string lowerFreq;   // Ed_uFrq
  std::string upperFreq;   // Ed_oFrq
  std::string sigmaLeft;   // Ed_liSigma, surface mode
  std::string sigmaRight;  // ED_reSigma, surface mode
  std::string pointCount;  // ED_Anz_Stuetz
  std::string poleLimit;   // ED_Polmax, surface mode
};

// The captions of the panel's labels.
struct PanelCaptions {
  std::string title;            // Lb_3D
  std::string jOmegaRange;      // LB_Frq_jomega
  std::string lowerFreq;        // lb_ufrq
  std::string lowerFreqUnit;    // lb_Einheit_uFrq
  std::string upperFreq;        // LB_oFrq
  std::string upperFreqUnit;    // lb_einheit_ofrq
  std::string sigmaRange;       // lb_frq_sigma
  std::string sigmaLeft;        // lb_liSigma
  std::string sigmaLeftUnit;    // lb_Einheit_liSigma
  std::string sigmaRight;       // Lb_reSigma
  std::string sigmaRightUnit;   // lb_Einheit_reSigma
  std::string pointCount;       // lb_Anzahl_Stuetz
  std::string poleLimit;        // lb_polmax, surface mode
};

// Fields to mark red after a start; none marked means the entries were taken.
struct PanelMarks {
  bool lowerFreq = false, upperFreq = false, sigmaLeft = false, sigmaRight = false, pointCount = false;
  bool any() const { return lowerFreq || upperFreq || sigmaLeft || sigmaRight || pointCount; }
};

// Captions for the mode and the frequency unit (factor 1.0: angular frequencies in 1/s).
PanelCaptions PanelCaptionsFor(AnalysisMode mode, float frequencyUnitFactor);

// The texts the panel starts with. Surface mode folds GridCount to round(sqrt(GridCount)); both
// modes set PointCount := GridCount. Fields the mode hides stay empty.
PanelTexts PreparePanel(AnalysisMode mode, AnalysisSettings& settings);

// Reads the texts after a start: leading blanks dropped, then a decimal number with a point (sign
// and exponent allowed) or, for the count, an integer. Valid entries are remembered in settings;
// the model's frequency range (and sigma range in surface mode) is set from the texts.
// In locus mode a frequency is also marked when its angular frequency (times unitFactor) does not
// fit the sweep's 32-bit table (OmegaFitsTable).
PanelMarks AcceptPanel(AnalysisMode mode, const PanelTexts& texts, AnalysisSettings& settings,
                       FrequencyModel& model, float unitFactor);

// The sweep's table holds angular frequencies as normal 32-bit numbers: kMinTableOmega (FLT_MIN) up
// to kMaxTableOmega (FLT_MAX) in 1/s. True when frequency * unitFactor lies there.
constexpr double kMinTableOmega = 1.17549435082228750797e-38;
constexpr double kMaxTableOmega = 3.40282346638528859812e+38;
bool OmegaFitsTable(double frequency, float unitFactor);

// The conversions of the panel fields; false on anything but a number.
bool ConvertPanelReal(const std::string& text, double& value);
bool ConvertPanelInteger(const std::string& text, int32_t& value);

// Fixed point with width and decimals, as the panel writes its numbers (" 0.01").
std::string FixedText(long double value, int width, int decimals);

}  // namespace tavo
