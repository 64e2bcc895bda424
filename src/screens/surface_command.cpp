#include "screens/surface_command.h"

#include <memory>
#include <string>

#include "device/host.h"
#include "device/input_state.h"
#include "device/screen_device.h"
#include "frequency/analysis_front_end.h"
#include "frequency/analysis_panel.h"
#include "screens/frequency_command.h"
#include "view/surface_view.h"
#include "screens/surface_viewer.h"
#include "view/settings_panel_controls.h"
#include "screens/transfer_path.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "view/main_frame.h"

namespace tavo {

namespace {

// The panel's line after Esc stopped a grid.
constexpr const char* kGridStoppedLine = "Berechnung mit Esc abgebrochen";

// The panel in surface mode until a start with valid entries; false when the window is closed.
// A notice stands in the panel's error line until the start.
bool RunSurfacePanel(App& app, FrequencyModel& model, const std::string& notice) {
  Device& d = app.dev;
  Host& host = *d.host;
  ShowSettingsPanel(d);
  const PanelTexts shown = PreparePanel(AnalysisMode::Surface, app.analysis);
  const PanelField fields[] = {PanelField::LowerFrequency, PanelField::UpperFrequency, PanelField::LeftSigma,
                               PanelField::RightSigma,     PanelField::PointsPerAxis,  PanelField::PoleMax};
  const std::string* texts[] = {&shown.lowerFreq,  &shown.upperFreq,  &shown.sigmaLeft,
                                &shown.sigmaRight, &shown.pointCount, &shown.poleLimit};
  for (int k = 0; k < 6; ++k) {
    host.settingsPanel().setText(fields[k], *texts[k]);
    host.settingsPanel().setFieldVisible(fields[k], true);
    host.settingsPanel().setFieldRed(fields[k], false);
  }
  ShowPanelControls(host, AnalysisMode::Surface, app.options.FrequencyUnitFactor);
  if (!notice.empty()) {
    host.settingsPanel().setLabel(PanelLabel::Error1, notice);
    host.settingsPanel().setLabelVisible(PanelLabel::Error1, true);
  }
  host.settingsPanel().setStartVisible(true);
  host.settingsPanel().takeStartRequested();
  for (;;) {
    while (!host.settingsPanel().takeStartRequested()) {
      if (d.input.closeRequested) return false;
      host.processEvents();
    }
    if (!notice.empty()) host.settingsPanel().setLabelVisible(PanelLabel::Error1, false);
    PanelTexts typed;
    typed.lowerFreq = host.settingsPanel().text(PanelField::LowerFrequency);
    typed.upperFreq = host.settingsPanel().text(PanelField::UpperFrequency);
    typed.sigmaLeft = host.settingsPanel().text(PanelField::LeftSigma);
    typed.sigmaRight = host.settingsPanel().text(PanelField::RightSigma);
    typed.pointCount = host.settingsPanel().text(PanelField::PointsPerAxis);
    typed.poleLimit = host.settingsPanel().text(PanelField::PoleMax);
    const PanelMarks marks = AcceptPanel(AnalysisMode::Surface, typed, app.analysis, model, app.options.FrequencyUnitFactor);
    host.settingsPanel().setFieldRed(PanelField::LowerFrequency, marks.lowerFreq);
    host.settingsPanel().setFieldRed(PanelField::UpperFrequency, marks.upperFreq);
    host.settingsPanel().setFieldRed(PanelField::LeftSigma, marks.sigmaLeft);
    host.settingsPanel().setFieldRed(PanelField::RightSigma, marks.sigmaRight);
    host.settingsPanel().setFieldRed(PanelField::PointsPerAxis, marks.pointCount);
    if (!marks.any()) return true;
  }
}

// Esc (or the window's close box) stops a grid: keys typed meanwhile are read and dropped.
bool GridStopRequested(Device& d) {
  while (KeyPressed(d.input) && !d.input.closeRequested) {
    const uint8_t code = ReadKey(d.input, *d.host);
    if (code == 27) return true;
    if (code == 0 && KeyPressed(d.input)) ReadKey(d.input, *d.host);
  }
  return d.input.closeRequested;
}

// The grid for the parameters, its height range and the normalized file; the scene's ranges follow.
// stopped tells a grid stopped by Esc from a failure, which is reported.
bool ComputeSurface(App& app, const FrequencyModel& model, const SurfaceGridParameters& grid, SurfaceScene& scene,
                    bool& stopped) {
  Host& host = *app.dev.host;
  stopped = false;
  stopped = false;
  SurfaceGridRequest request;
  request.x1 = grid.x1;
  request.x2 = grid.x2;
  request.y1 = grid.y1;
  request.y2 = grid.y2;
  request.n = grid.n;
  request.unitFactor = app.options.FrequencyUnitFactor;
  request.poleLimit = app.analysis.PoleHeightLimit;
  request.threads = 0;
  request.cancelled = [&] { return stopped = GridStopRequested(app.dev); };
  SurfaceGridFiles files;
  HeightRange heights;
  const auto progress = [&](const std::string& position, const std::string& value) {
    host.settingsPanel().setLabel(PanelLabel::CurrentValuesCaption, position);
    host.settingsPanel().setLabel(PanelLabel::G, value);
    host.processEvents();
  };
  if (!ComputeSurfaceFiles(model, request, files, heights, progress, WindowAnalysisReport(app))) return false;
  scene.n = grid.n;
  scene.grid = files;
  scene.ranges = SurfaceAxisRanges{grid.x1, grid.x2, grid.y1, grid.y2, heights.zMin, heights.zMax};
  return true;
}

// From the model's ranges to the viewer's end; true when Esc stopped the first grid.
bool ShowSurface(App& app, const FrequencyModel& model) {
  Device& d = app.dev;
  SurfaceGridParameters grid;
  grid.n = app.analysis.PointCount;
  grid.x1 = model.SigmaLeft;
  grid.x2 = model.SigmaRight;
  grid.y1 = model.StartFrequency;
  grid.y2 = model.EndFrequency;
  SurfaceScene scene;
  bool stopped = false;
  if (!ComputeSurface(app, model, grid, scene, stopped)) return stopped && !d.input.closeRequested;
  ClearScreen(d);
  SetUpView(scene.view, grid.x1, grid.x2, grid.y1, grid.y2, MaxX(d), MaxY(d));
  if (!DrawSurfaceOnScreen(d, scene)) {
    ErrorPopup(d, scene.grid.binaryPath + " kann nicht gelesen werden");
    return false;
  }
  DrawSurfaceFrame(d, scene.view);
  DrawSurfaceTicks(d, scene);
  // Esc that stops a new grid asked for in the viewer ends the viewer, as Esc does there.
  bool regridStopped = false;
  RunSurfaceViewer(app, scene, grid, [&](const SurfaceGridParameters& g, SurfaceScene& s) {
    return ComputeSurface(app, model, g, s, regridStopped);
  });
  return false;
}

}  // namespace

void SurfaceCommand(App& app) {
  Device& d = app.dev;
  const TransferPath path = ChooseTransferPath(app);
  if (!path.ok) return;

  auto model = std::make_unique<FrequencyModel>();
  ClearModel(*model);
  // A grid stopped by Esc comes back to the panel with a line that says so.
  std::string notice;
  bool again = true;
  while (again && RunSurfacePanel(app, *model, notice)) {
    again = false;
    std::string dwkText;
    auto evaluated = std::make_unique<FrequencyModel>();
    const AnalysisReportFn report = WindowAnalysisReport(app);
    if (ReadTransferDiagram(path.diagramFile, dwkText, report)) {
      switch (HandOverModel(dwkText, path.input, path.output, AnalysisMode::Surface, *model, *evaluated, report)) {
        case HandOver::Ready: again = ShowSurface(app, *evaluated); break;
        case HandOver::Refused: d.host->writeConsole(kSurfaceRefusedConsoleLines); break;
        case HandOver::Failed: break;
      }
    }
    notice = kGridStoppedLine;
  }
  ClearScreen(d);
  DrawWholeScreen(app);
}

}  // namespace tavo
