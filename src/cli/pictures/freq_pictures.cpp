#include "cli/pictures/freq_pictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "cli/command_words.h"
#include "cli/freq_command.h"
#include "cli/pictures/offscreen_program.h"
#include "cli/pictures/picture_targets.h"
#include "device/screen_device.h"
#include "plot/plot_layer.h"
#include "text/cp1252_text.h"
#include "view/frequency_plots.h"

namespace tavo {

namespace {

const char* const kPlotNames[] = {"-locus", "-magnitude", "-phase"};

// Keeps each plot as the screen shows it when the window would wait for the click.
class PngPacing : public FrequencyPlotPacing {
 public:
  PngPacing(OffscreenProgram& program, const std::string& prefix) : program_(program), prefix_(prefix) {}
  void PlotShown() override {
    if (prefix_.empty() || shown_ >= 3) return;
    const std::string path = prefix_ + kPlotNames[shown_++] + ".png";
    std::string error;
    if (!program_.SavePng(path, error)) {
      SayFor("freq", PictureWriteFailure(path, error));
      written = false;
    }
  }
  bool written = true;

 private:
  OffscreenProgram& program_;
  const std::string& prefix_;
  int shown_ = 0;
};

// Nothing between the plots: only the scripts are wanted.
class NoPacing : public FrequencyPlotPacing {
 public:
  void PlotShown() override {}
};

// The handout's parts of the screen: room for the captions right of and above the axes, the title
// above. The locus gets a width that gives both axes the same pixels per unit (see EqualLocusArea).
constexpr PlotArea kHandoutBodeArea{0.06f, 0.10f, 0.86f, 0.92f};

// A locus area of the handout's height whose pixels per unit are the same on both axes: the frame
// is set up once without drawing to learn its world window and label margins.
PlotArea EqualLocusArea(PictureTargets& t, const ResponseTable& table, int32_t n, const PlotRanges& ranges) {
  const float top = 0.10f, bottom = 0.92f;
  DiscardPlotSink dry;
  dry.metrics = &t.screen;
  PlotLayer probe;
  probe.screen = &dry;
  PlotRanges r = ranges;
  LocusPlot(probe, table, n, r, PlotArea{0.2f, top, 0.8f, bottom});
  const double maxX = MaxX(t.program.app->dev);
  const FrameMapping& m = probe.mapping;
  const PlotFrame& f = probe.frame;
  // Pixels per world unit upward: H / (1 + mB) / yRange. Across they are W / (1 + mL) / xRange with
  // mL = labels / W + gap, so W^2 - a (1 + gap) W - a labels = 0 for a = perUnit * xRange.
  const double perUnit = m.H / (1 + m.marginBottom) / f.yRange;
  const double gap = f.yLabelGap, labels = (m.marginLeft - gap) * m.W;
  const double a = perUnit * f.xRange;
  const double w = (a * (1 + gap) + std::sqrt(a * a * (1 + gap) * (1 + gap) + 4 * a * labels)) / 2;
  const double width = std::min(w / maxX, 0.84), centre = 0.46;
  return PlotArea{static_cast<float>(centre - width / 2), top, static_cast<float>(centre + width / 2), bottom};
}

void MarkMinusOne(PictureTargets& t, const PlotLayer& layer) {
  const PlotFrame& f = layer.frame;
  const float u = FrameU(f, -1.0f), v = FrameV(f, 0.0f);
  if (u < 0 || u > 1 || v < 0 || v > 1) return;
  const PlotPixel at = ScreenPixel(layer.mapping, u, v);
  t.Ring(at, 7, 4);
  t.Caption({at.x - 4, at.y - 10}, TextRight, TextBottom, "\xE2\x88\x92" "1", kCaptionPixels);
}

// The three plots one by one, each saved before the next clears the screen; with handout the
// captions, the title and the -1 of the locus.
bool DrawOwnPictures(const FreqPictures& p, OffscreenProgram& program) {
  PictureTargets t(program, !p.svgPrefix.empty());
  const std::string frequency = p.unitFactor == 1.0f ? "\xCF\x89 in 1/s" : "f in Hz";
  const std::string title = Cp1252ToUtf8(p.title);
  bool written = true;
  for (int plot = 0; plot < 3; ++plot) {
    Device& d = program.app->dev;
    ClearScreen(d);
    if (t.svg) t.svg->Clear();
    SetDrawColor(d, 0);
    PlotLayer layer;
    layer.screen = &t.sink();
    PlotRanges ranges = p.ranges;  // each plot from the sweep's ranges, as the window's first showing
    if (plot == 0) {
      if (p.handout) {
        // The critical point belongs on the picture.
        ranges.ReMin = std::min(ranges.ReMin, -1.1f);
        ranges.ImMin = std::min(ranges.ImMin, -0.1f);
        ranges.ImMax = std::max(ranges.ImMax, 0.1f);
        PlotRanges equal = ranges;
        LocusPlot(layer, *p.table, p.pointCount, ranges, EqualLocusArea(t, *p.table, p.pointCount, equal));
        MarkMinusOne(t, layer);
        t.AxisCaptions(layer, "Re", "Im");
      } else {
        LocusPlot(layer, *p.table, p.pointCount, ranges);
      }
    } else if (plot == 1) {
      MagnitudePlot(layer, *p.table, p.pointCount, ranges, p.unitFactor, p.handout ? kHandoutBodeArea : kFrequencyPlotArea);
      if (p.handout) t.AxisCaptions(layer, frequency, "|G| in dB");
    } else {
      PhasePlot(layer, *p.table, p.pointCount, ranges, p.unitFactor, p.handout ? kHandoutBodeArea : kFrequencyPlotArea);
      if (p.handout) t.AxisCaptions(layer, frequency, "\xCF\x86 in \xC2\xB0");
    }
    if (p.handout) t.Title(title);
    const std::string png = p.pngPrefix.empty() ? "" : p.pngPrefix + kPlotNames[plot] + ".png";
    const std::string svg = p.svgPrefix.empty() ? "" : p.svgPrefix + kPlotNames[plot] + ".svg";
    written = t.Save("freq", png, svg) && written;
  }
  return written;
}

// The screen as the window has it after the sweep: white, black pen, whole viewport, and the
// options of TAVO.ini in the current directory.
bool DrawFreqPictures(FreqPictures& p) {
  OffscreenProgram program(kFreqPictureWidth, kFreqPictureHeight);
  App* app = program.app.get();
  app->options.FrequencyUnitFactor = p.unitFactor;
  app->options.acadRecording = p.scripts;

  if (p.svgPrefix.empty() && !p.handout) {
    PngPacing pacing(program, p.pngPrefix);
    const bool recorded =
        ShowFrequencyPlots(*app, *p.table, p.pointCount, p.ranges, pacing, std::filesystem::current_path());
    return recorded && pacing.written;
  }
  bool written = DrawOwnPictures(p, program);
  if (p.scripts) {
    NoPacing none;
    written = ShowFrequencyPlots(*app, *p.table, p.pointCount, p.ranges, none, std::filesystem::current_path()) &&
              written;
  }
  return written;
}

}  // namespace

int RunFreqPictureCommand(const std::vector<std::string>& args) { return RunFreqCommand(args, DrawFreqPictures); }

}  // namespace tavo
