#include "cli/pictures/freq_pictures.h"

#include <filesystem>
#include <memory>

#include "cli/command_words.h"
#include "cli/freq_command.h"
#include "cli/pictures/offscreen_program.h"
#include "view/frequency_plots.h"

namespace tavo {

namespace {

// Keeps each plot as the screen shows it when the window would wait for the click.
class PngPacing : public FrequencyPlotPacing {
 public:
  PngPacing(OffscreenProgram& program, const std::string& prefix) : program_(program), prefix_(prefix) {}
  void PlotShown() override {
    static const char* const kNames[] = {"-locus.png", "-magnitude.png", "-phase.png"};
    if (prefix_.empty() || shown_ >= 3) return;
    const std::string path = prefix_ + kNames[shown_++];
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

// The screen as the window has it after the sweep: white, black pen, whole viewport, and the
// options of TAVO.ini in the current directory.
bool DrawFreqPictures(FreqPictures& p) {
  OffscreenProgram program(kFreqPictureWidth, kFreqPictureHeight);
  App* app = program.app.get();
  app->options.FrequencyUnitFactor = p.unitFactor;
  app->options.acadRecording = p.scripts;

  PngPacing pacing(program, p.pngPrefix);
  const bool recorded =
      ShowFrequencyPlots(*app, *p.table, p.pointCount, p.ranges, pacing, std::filesystem::current_path());
  return recorded && pacing.written;
}

}  // namespace

int RunFreqPictureCommand(const std::vector<std::string>& args) { return RunFreqCommand(args, DrawFreqPictures); }

}  // namespace tavo
