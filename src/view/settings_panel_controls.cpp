/*
 * Switches the settings panel between the locus and the surface layout. Showing starts by hiding
 * everything, so the result depends on the mode and unit and not on what the panel showed before.
 * The caption wording comes from PanelCaptionsFor, while the choice of visible controls is made
 * here.
 */
#include "view/settings_panel_controls.h"

#include <string>

#include "device/host.h"
#include "frequency/analysis_panel.h"

namespace tavo {

namespace {

// A caption that ShowPanelControls can show must also be listed here, or it would stay visible
// after a change from surface to locus. The same holds for the fields in kFields.
constexpr PanelLabel kCaptionLabels[] = {
    PanelLabel::Error1,         PanelLabel::Title,          PanelLabel::JOmegaRange,   PanelLabel::LowerFrequency,
    PanelLabel::LowerFrequencyUnit, PanelLabel::UpperFrequency, PanelLabel::UpperFrequencyUnit,
    PanelLabel::SigmaRange,     PanelLabel::LeftSigma,      PanelLabel::LeftSigmaUnit, PanelLabel::RightSigma,
    PanelLabel::RightSigmaUnit, PanelLabel::PointsPerAxis,  PanelLabel::PoleMax};
constexpr PanelField kFields[] = {PanelField::LowerFrequency, PanelField::UpperFrequency, PanelField::LeftSigma,
                                  PanelField::RightSigma,     PanelField::PointsPerAxis,  PanelField::PoleMax};

}  // namespace

void HidePanelControls(Host& host) {
  for (PanelLabel l : kCaptionLabels) host.settingsPanel().setLabelVisible(l, false);
  for (PanelField f : kFields) {
    host.settingsPanel().setFieldVisible(f, false);
    // The red mark is taken back on hidden fields too, so that a field does not reappear still
    // marked from an earlier input.
    host.settingsPanel().setFieldRed(f, false);
  }
}

void ShowPanelControls(Host& host, AnalysisMode mode, float frequencyUnitFactor) {
  HidePanelControls(host);
  // The progress of the last sweep or grid is no value of this one.
  host.settingsPanel().setLabel(PanelLabel::CurrentValuesCaption, "");
  host.settingsPanel().setLabel(PanelLabel::G, "");
  // This flag alone separates the modes: without it the sigma captions and fields and the pole
  // limit stay hidden.
  const bool surface = mode == AnalysisMode::Surface;
  const PanelCaptions c = PanelCaptionsFor(mode, frequencyUnitFactor);
  struct Caption {
    PanelLabel label;
    // A reference into c, so c has to outlive the table.
    const std::string& text;
    bool shown;
  };
  const Caption captions[] = {
      {PanelLabel::Title, c.title, true},
      {PanelLabel::JOmegaRange, c.jOmegaRange, true},
      {PanelLabel::LowerFrequency, c.lowerFreq, true},
      {PanelLabel::LowerFrequencyUnit, c.lowerFreqUnit, true},
      {PanelLabel::UpperFrequency, c.upperFreq, true},
      {PanelLabel::UpperFrequencyUnit, c.upperFreqUnit, true},
      {PanelLabel::SigmaRange, c.sigmaRange, surface},
      {PanelLabel::LeftSigma, c.sigmaLeft, surface},
      {PanelLabel::LeftSigmaUnit, c.sigmaLeftUnit, surface},
      {PanelLabel::RightSigma, c.sigmaRight, surface},
      {PanelLabel::RightSigmaUnit, c.sigmaRightUnit, surface},
      // The count field is read in both modes, so it keeps a caption in both.
      {PanelLabel::PointsPerAxis, c.pointCount, true},
      {PanelLabel::PoleMax, c.poleLimit, surface},
  };
  for (const Caption& k : captions) {
    // The text is set for hidden captions as well, so no label keeps wording from an earlier mode
    // or unit.
    host.settingsPanel().setLabel(k.label, k.text);
    if (k.shown) host.settingsPanel().setLabelVisible(k.label, true);
  }

  struct Field {
    PanelField field;
    bool shown;
  };
  // Keep this in step with the captions above. In locus mode three of the six fields appear: the
  // lower and upper frequency and the point count.
  const Field fields[] = {{PanelField::LowerFrequency, true}, {PanelField::UpperFrequency, true},
                          {PanelField::LeftSigma, surface},   {PanelField::RightSigma, surface},
                          {PanelField::PointsPerAxis, true},  {PanelField::PoleMax, surface}};
  // Nothing needs to be switched off here, because HidePanelControls has already hidden every
  // field.
  for (const Field& f : fields)
    if (f.shown) host.settingsPanel().setFieldVisible(f.field, true);
}

}  // namespace tavo
