// The settings panel of the main window, in which the frequency commands ask for their ranges and
// show their progress: the part of the host that only these commands use.
#pragma once

#include <map>
#include <string>

namespace tavo {

// Fields of the settings panel that the frequency commands read and mark.
enum class PanelField { LowerFrequency, UpperFrequency, LeftSigma, RightSigma, PointsPerAxis, PoleMax };
// Labels of the settings panel: the progress lines, the error line and the captions the frequency
// commands set by mode and frequency unit.
enum class PanelLabel {
  CurrentValuesCaption,  // lb_aktwerte_Cap
  G,                     // LB_G
  Error1,                // lb_Fehler1
  Title,                 // Lb_3D
  JOmegaRange,           // LB_Frq_jomega
  LowerFrequency,        // lb_ufrq
  LowerFrequencyUnit,    // lb_Einheit_uFrq
  UpperFrequency,        // LB_oFrq
  UpperFrequencyUnit,    // lb_einheit_ofrq
  SigmaRange,            // lb_frq_sigma
  LeftSigma,             // lb_liSigma
  LeftSigmaUnit,         // lb_Einheit_liSigma
  RightSigma,            // Lb_reSigma
  RightSigmaUnit,        // lb_Einheit_reSigma
  PointsPerAxis,         // lb_Anzahl_Stuetz
  PoleMax,               // lb_polmax
};

class SettingsPanel {
 public:
  virtual ~SettingsPanel() = default;
  virtual void setVisible(bool visible) = 0;
  virtual bool visible() const = 0;
  virtual std::string text(PanelField field) = 0;
  virtual void setText(PanelField field, const std::string& text) = 0;
  virtual void setFieldVisible(PanelField field, bool visible) = 0;
  virtual void setFieldRed(PanelField field, bool red) = 0;
  virtual bool fieldRed(PanelField field) = 0;
  virtual void setLabel(PanelLabel label, const std::string& text) = 0;
  virtual void setLabelVisible(PanelLabel label, bool visible) = 0;
  virtual void setStartVisible(bool visible) = 0;
  // True once after the start button was clicked.
  virtual bool takeStartRequested() = 0;
};

// A panel nobody sees: it keeps what the program set, for a host without windows and for tests
// that read it back; a test clicks the start button by setting startRequested.
struct PanelRecord : SettingsPanel {
  void setVisible(bool v) override { shown = v; }
  bool visible() const override { return shown; }
  std::string text(PanelField field) override { return texts[field]; }
  void setText(PanelField field, const std::string& t) override { texts[field] = t; }
  void setFieldVisible(PanelField field, bool v) override { fieldVisible[field] = v; }
  void setFieldRed(PanelField field, bool r) override { red[field] = r; }
  bool fieldRed(PanelField field) override { return red[field]; }
  void setLabel(PanelLabel label, const std::string& t) override { labels[label] = t; }
  void setLabelVisible(PanelLabel label, bool v) override { labelVisible[label] = v; }
  void setStartVisible(bool v) override { startVisible = v; }
  bool takeStartRequested() override {
    const bool r = startRequested;
    startRequested = false;
    return r;
  }

  bool shown = false;
  std::map<PanelField, std::string> texts;
  std::map<PanelField, bool> fieldVisible;
  std::map<PanelField, bool> red;
  std::map<PanelLabel, std::string> labels;
  std::map<PanelLabel, bool> labelVisible;
  bool startVisible = false;
  bool startRequested = false;
};

}  // namespace tavo
