#include "cli/pictures/freq_pictures.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <memory>

#include "cli/command_words.h"
#include "cli/freq_command.h"
#include "device/console_host.h"
#include "device/screen_device.h"
#include "screens/frequency_plots.h"
#include "shell/initialise.h"
#include "ui/app_context.h"

namespace tavo {

namespace {

// Keeps each plot as the screen shows it when the window would wait for the click.
class PngPacing : public FrequencyPlotPacing {
 public:
  PngPacing(ConsoleHost& host, const std::string& prefix) : host_(host), prefix_(prefix) {}
  void PlotShown() override {
    static const char* const kNames[] = {"-locus.png", "-magnitude.png", "-phase.png"};
    if (prefix_.empty() || shown_ >= 3) return;
    const std::string path = prefix_ + kNames[shown_++];
    if (!host_.surface().save(QString::fromStdString(path), "PNG")) {
      SayFor("freq", path + " kann nicht geschrieben werden!");
      written = false;
    }
  }
  bool written = true;

 private:
  ConsoleHost& host_;
  const std::string& prefix_;
  int shown_ = 0;
};

// The screen as the window has it after the sweep: white, black pen, whole viewport, and the
// options of TAVO.ini in the current directory.
bool DrawFreqPictures(FreqPictures& p) {
  ConsoleHost host({}, kFreqPictureWidth, kFreqPictureHeight);
  auto app = std::make_unique<App>();
  Device& d = app->dev;
  AttachDevice(d, host);
  InitScreen(d);
  Initialise(*app);
  app->shell.drawColorIndex = 0;
  app->shell.backColorIndex = 15;
  SetDrawColor(d, 0);
  SetBackColor(d, 15);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  app->options.FrequencyUnitFactor = p.unitFactor;
  app->options.acadRecording = p.scripts;

  PngPacing pacing(host, p.pngPrefix);
  const bool recorded =
      ShowFrequencyPlots(*app, *p.table, p.pointCount, p.ranges, pacing, std::filesystem::current_path());
  return recorded && pacing.written;
}

}  // namespace

int RunFreqPictureCommand(const std::vector<std::string>& args) { return RunFreqCommand(args, DrawFreqPictures); }

}  // namespace tavo
