#include "editor/settings_commands.h"

#include <optional>
#include <string>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "ui/app_context.h"
#include "editor/param_dialog.h"

namespace tavo {
namespace {

// One visible field, no designation; the result is the value after OK, the old one after cancel.
double AskValue(App& app, const std::string& title, const std::string& label, double value) {
  return OpenParams(app, title, label, value, std::nullopt, 0, std::nullopt, 0, "").values[0];
}

}  // namespace

void SetIterationInterval(App& app) {
  const double v = AskValue(app, "", "Integrationsintervall", app.diagram.IterationInterval);
  if (v != 0) app.diagram.IterationInterval = v;
}

void SetEndTime(App& app) { app.diagram.EndTime = AskValue(app, "", "Endzeitpunkt der Simulation", app.diagram.EndTime); }

void SetTimeAxisRange(App& app) {
  app.diagram.TimeAxisRange = AskValue(app, "", "Zeitfenster", app.diagram.TimeAxisRange);
}

void SetYFactor(App& app) {
  // \xFC is u-umlaut.
  app.diagram.YFactor =
      AskValue(app, "y-Achse Zeitdiagramm (Minuszeichen f\xFCr +/-)", "Maximalwert Ordinate", app.diagram.YFactor);
}

void SetSampleInterval(App& app) {
  app.diagram.SampleInterval =
      AskValue(app, "Reales Abtastintervall des Prozesses", "t_Abtast in Sekunden", app.diagram.SampleInterval);
}

void MouseSpeedQuestion(App& app) {
  Device& d = app.dev;
  const int32_t x = MaxX(d) / 4, y = MaxY(d) / 4;
  SaveRegion(d, x, y, x + 240, y + 80);
  RestoreRegion(d, x, y, 1, 0);  // the region xor itself: black
  // Text on the surface is black, so the box is made white before the outline and the text go on it.
  Invert_Range(d, x, y, x + 240, y + 80);
  DrawRectangle(d, x + 2, y + 2, x + 238, y + 78);
  // Text hangs below its point, so that all of it lies inside the saved box and goes with it.
  {
    KeptSettings kept(d, KeptSettings::Text);
    SetTextJustify(d, 0, 2);
    OutTextXY(d, x + 40, y + 10, "Mausgeschwindigkeit");
    OutTextXY(d, x + 50, y + 30, "[F1] : schnell   ");
    OutTextXY(d, x + 50, y + 45, "[F2] : mittel    ");
    OutTextXY(d, x + 50, y + 60, "[F3] : langsam   ");
  }
  // F1..F3 arrive as 0 and then 59..61, the same codes as ";", "<" and "=".
  for (;;) {
    const uint8_t k = ReadKey(d.input, *d.host);
    if (d.input.closeRequested || (k >= 59 && k <= 61)) break;
  }
  RestoreRegion(d, x, y, 0, 0);
  RegionFree(d, 0, 0);
}

}  // namespace tavo
