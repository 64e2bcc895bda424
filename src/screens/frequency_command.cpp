// The locus-and-Bode command: the settings panel dialog around the analysis front end, and the
// plots of its sweep.
#include "screens/frequency_command.h"

#include <filesystem>
#include <memory>
#include <string>

#include "device/host.h"
#include "device/input_state.h"
#include "device/screen_device.h"
#include "frequency/analysis_front_end.h"
#include "frequency/analysis_panel.h"
#include "view/frequency_plots.h"
#include "view/settings_panel_controls.h"
#include "screens/transfer_path.h"
#include "ui/app_context.h"
#include "view/main_frame.h"
#include "ui/dialogs.h"

namespace tavo {

namespace {

// The window's pacing: a click (left or right button, space or Enter) after each plot.
class ClickPacing : public FrequencyPlotPacing {
 public:
  explicit ClickPacing(App& app) : app_(app) {}
  void PlotShown() override { WaitClick(app_); }

 private:
  App& app_;
};

// Waits, processing events, for the start button; false when the window is to close.
bool WaitForStart(Device& d) {
  Host& host = *d.host;
  for (;;) {
    if (host.settingsPanel().takeStartRequested()) return true;
    if (d.input.closeRequested) return false;
    ProcessEvents(d);
  }
}

// The locus-mode settings dialog: the panel shows the entries until they are accepted. False when
// the window is closed meanwhile or the diagram file cannot be read; dwkText holds the file.
bool RunSettingsDialog(App& app, const TransferPath& path, FrequencyModel& model, std::string& dwkText) {
  Device& d = app.dev;
  Host& host = *d.host;
  host.settingsPanel().takeStartRequested();
  HidePanelControls(host);
  host.settingsPanel().setStartVisible(true);
  if (!ReadTransferDiagram(path.diagramFile, dwkText, WindowAnalysisReport(app))) return false;

  AnalysisSettings& settings = app.analysis;
  const PanelTexts shown = PreparePanel(AnalysisMode::Locus, settings);
  host.settingsPanel().setText(PanelField::LowerFrequency, shown.lowerFreq);
  host.settingsPanel().setText(PanelField::UpperFrequency, shown.upperFreq);
  host.settingsPanel().setText(PanelField::PointsPerAxis, shown.pointCount);
  ShowPanelControls(host, AnalysisMode::Locus, app.options.FrequencyUnitFactor);

  for (;;) {
    if (!WaitForStart(d)) return false;
    PanelTexts texts;
    texts.lowerFreq = host.settingsPanel().text(PanelField::LowerFrequency);
    texts.upperFreq = host.settingsPanel().text(PanelField::UpperFrequency);
    texts.pointCount = host.settingsPanel().text(PanelField::PointsPerAxis);
    const PanelMarks marks = AcceptPanel(AnalysisMode::Locus, texts, settings, model, app.options.FrequencyUnitFactor);
    if (marks.lowerFreq) host.settingsPanel().setFieldRed(PanelField::LowerFrequency, true);
    if (marks.upperFreq) host.settingsPanel().setFieldRed(PanelField::UpperFrequency, true);
    if (marks.pointCount) host.settingsPanel().setFieldRed(PanelField::PointsPerAxis, true);
    if (!marks.any()) return true;
  }
}

void Evaluate(App& app, const FrequencyModel& model, FrequencyPlotPacing& pacing) {
  Host& host = *app.dev.host;
  FrequencyResponse response;
  const bool swept = SweepResponse(model, app.options.FrequencyUnitFactor, app.analysis.PointCount, response,
                                   [&](const std::string& index, const std::string& value) {
                                     host.settingsPanel().setLabel(PanelLabel::CurrentValuesCaption, index);
                                     host.settingsPanel().setLabel(PanelLabel::G, value);
                                     ProcessEvents(app.dev);
                                   },
                                   WindowAnalysisReport(app));
  if (!swept) return;
  ShowFrequencyPlots(app, *response.table, response.pointCount, response.ranges, pacing,
                     std::filesystem::current_path());
}

}  // namespace

AnalysisReportFn WindowAnalysisReport(App& app) {
  return [&app](AnalysisNote note, const std::string& text) {
    Device& d = app.dev;
    Host& host = *d.host;
    switch (note) {
      case AnalysisNote::TransferFileMissing:
        // The user leaves the panel with the start button.
        host.settingsPanel().setLabel(PanelLabel::Error1, text);
        host.settingsPanel().setLabelVisible(PanelLabel::Error1, true);
        WaitForStart(d);
        host.settingsPanel().setLabelVisible(PanelLabel::Error1, false);
        break;
      // An information window with its OK button, in both analyses.
      case AnalysisNote::ModelRefused: host.showInformation(text); break;
      case AnalysisNote::ModelNotWritten:
      case AnalysisNote::ModelNotRead:
      case AnalysisNote::GridFailed: ErrorPopup(d, text); break;
    }
  };
}

void FrequencyResponseCommand(App& app) {
  ClickPacing pacing(app);
  FrequencyResponseCommand(app, pacing);
}

void FrequencyResponseCommand(App& app, FrequencyPlotPacing& pacing) {
  Device& d = app.dev;
  Delay(d, 100);
  const TransferPath path = ChooseTransferPath(app);
  if (!path.ok) return;
  ShowSettingsPanel(d);
  auto built = std::make_unique<FrequencyModel>();
  auto evaluated = std::make_unique<FrequencyModel>();
  ClearModel(*built);
  std::string dwkText;
  if (RunSettingsDialog(app, path, *built, dwkText) &&
      HandOverModel(dwkText, app.diagram.FreqInputCell, app.diagram.FreqOutputCell, AnalysisMode::Locus, *built,
                    *evaluated, WindowAnalysisReport(app)) == HandOver::Ready)
    Evaluate(app, *evaluated, pacing);
  ClearScreen(d);
  DrawWholeScreen(app);
}

}  // namespace tavo
