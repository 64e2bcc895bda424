// The locus-and-Bode command: the settings panel dialog around the model builder, the hand-over
// through frequ.dat and the evaluation.
#include "screens/frequency_command.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "device/host.h"
#include "device/input_state.h"
#include "device/screen_device.h"
#include "frequency/analysis_panel.h"
#include "frequency/complex_solver.h"
#include "frequency/frequency_model.h"
#include "frequency/frequency_sweep.h"
#include "frequency/model_builder.h"
#include "frequency/model_file.h"
#include "view/frequency_plots.h"
#include "view/settings_panel_controls.h"
#include "screens/transfer_path.h"
#include "ui/app_context.h"
#include "view/main_frame.h"
#include "ui/dialogs.h"

namespace tavo {

namespace {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return static_cast<bool>(in) || in.eof();
}

// Waits, processing events, for the start button; false when the window is to close.
bool WaitForStart(Device& d) {
  Host& host = *d.host;
  for (;;) {
    if (host.takeStartRequested()) return true;
    if (d.input.closeRequested) return false;
    ProcessEvents(d);
  }
}

// The locus-mode settings dialog: the panel shows the entries until they are accepted. False when
// the window is closed meanwhile or the diagram file cannot be read; dwkText holds the file.
bool RunSettingsDialog(App& app, FrequencyModel& model, std::string& dwkText) {
  Device& d = app.dev;
  Host& host = *d.host;
  host.takeStartRequested();
  HidePanelControls(host);
  host.setPanelStartVisible(true);
  if (!ReadWholeFile(kTransferDiagramFile, dwkText)) {
    // The user leaves the panel with the start button.
    host.setPanelLabel(PanelLabel::Error1, kTransferFileMissingCaption);
    host.setPanelLabelVisible(PanelLabel::Error1, true);
    WaitForStart(d);
    host.setPanelLabelVisible(PanelLabel::Error1, false);
    return false;
  }

  AnalysisSettings& settings = app.analysis;
  const PanelTexts shown = PreparePanel(AnalysisMode::Locus, settings);
  host.setPanelText(PanelField::LowerFrequency, shown.lowerFreq);
  host.setPanelText(PanelField::UpperFrequency, shown.upperFreq);
  host.setPanelText(PanelField::PointsPerAxis, shown.pointCount);
  ShowPanelControls(host, AnalysisMode::Locus, app.options.FrequencyUnitFactor);

  for (;;) {
    if (!WaitForStart(d)) return false;
    PanelTexts texts;
    texts.lowerFreq = host.panelText(PanelField::LowerFrequency);
    texts.upperFreq = host.panelText(PanelField::UpperFrequency);
    texts.pointCount = host.panelText(PanelField::PointsPerAxis);
    const PanelMarks marks = AcceptPanel(AnalysisMode::Locus, texts, settings, model);
    if (marks.lowerFreq) host.setPanelFieldRed(PanelField::LowerFrequency, true);
    if (marks.upperFreq) host.setPanelFieldRed(PanelField::UpperFrequency, true);
    if (marks.pointCount) host.setPanelFieldRed(PanelField::PointsPerAxis, true);
    if (!marks.any()) return true;
  }
}

// Builds the model, hands it over through frequ.dat and reads it back into evaluated.
bool BuildAndHandOver(App& app, const std::string& dwkText, FrequencyModel& built, FrequencyModel& evaluated) {
  TransferCells cells;
  cells.input = app.diagram.FreqInputCell;
  cells.output = app.diagram.FreqOutputCell;
  cells.fixInput = cells.fixOutput = true;
  auto tables = std::make_unique<ModelBuilderTables>();
  if (!BuildFrequencyModel(dwkText, cells, built, *tables,
                           [&app](const std::string& message) { InfoBox(app, message); }))
    return false;
  std::string error;
  OutputFile handOver;
  if (!WriteModelFile(handOver, kModelFileName, built, AnalysisMode::Locus, error)) {
    InfoBox(app, " Die Datei frequ.dat kann nicht geschrieben werden! ");
    return false;
  }
  ClearModel(evaluated);
  if (!ReadModelBack(handOver, AnalysisMode::Locus, evaluated)) {
    InfoBox(app, kModelFileReadMessage);
    return false;
  }
  return true;
}

void Evaluate(App& app, const FrequencyModel& model, FrequencyPlotPacing& pacing) {
  Host& host = *app.dev.host;
  const int32_t n = app.analysis.PointCount;
  auto storage = std::make_unique<SweepStorage>();
  auto table = std::make_unique<ResponseTable>();
  const bool swept = Sweep(model, app.options.FrequencyUnitFactor, n, *storage, *table,
                           [&](const std::string& index, const std::string& value) {
                             host.setPanelLabel(PanelLabel::CurrentValuesCaption, index);
                             host.setPanelLabel(PanelLabel::G, value);
                             ProcessEvents(app.dev);
                           });
  if (!swept) {
    InfoBox(app, kModelFileReadMessage);
    return;
  }
  PlotRanges ranges;
  DerivedValues(*table, n, ranges);
  ShowFrequencyPlots(app, *table, n, ranges, pacing, std::filesystem::current_path());
}

}  // namespace

void FrequencyResponseCommand(App& app) {
  ClickPacing pacing(app);
  FrequencyResponseCommand(app, pacing);
}

void FrequencyResponseCommand(App& app, FrequencyPlotPacing& pacing) {
  Device& d = app.dev;
  Delay(d, 100);
  if (!ChooseTransferPath(app).ok) return;
  ShowSettingsPanel(d);
  auto built = std::make_unique<FrequencyModel>();
  auto evaluated = std::make_unique<FrequencyModel>();
  ClearModel(*built);
  std::string dwkText;
  if (RunSettingsDialog(app, *built, dwkText) && BuildAndHandOver(app, dwkText, *built, *evaluated))
    Evaluate(app, *evaluated, pacing);
  ClearScreen(d);
  DrawWholeScreen(app);
}

}  // namespace tavo
