/*
 * Shows messages, either drawn on the screen device or handed to the host as text. ShowCornerBox
 * makes that choice itself through Console, while ShowErrorPopup and ShowRefusal pass their text
 * on to the shared dialogs. A box that waits saves the area beneath it before drawing and restores
 * it after the click, so the two calls must stay paired.
 */
#include "simulation/sim_messages.h"

#include "device/screen_device.h"
#include "shell/app_context.h"
#include "shell/dialogs.h"

namespace tavo {

namespace {

bool Console(App& app) { return app.dev.host != nullptr && app.dev.host->consoleMessages(); }

}  // namespace

void ShowCornerBox(App& app, BoxKind kind, int32_t x1, int32_t textX, int pitch,
                   const std::vector<BoxLine>& lines) {
  if (Console(app)) {
    // No click can come: print the lines that carry information.
    std::string text;
    for (const BoxLine& l : lines) {
      // Drops gaps and key prompts, so "Datei nicht", "gefunden", "", "Taste!" prints as "Datei
      // nicht;gefunden".
      if (l.text.empty() || l.text.rfind("Taste", 0) == 0) continue;
      if (!text.empty()) text += ';';
      text += l.text;
    }
    app.dev.host->printMessage(text);
    return;
  }
  Device& d = app.dev;
  const int32_t maxX = MaxX(d);
  const bool waits = kind != BoxKind::Lasting;
  if (waits) SaveRegion(d, x1, 0, maxX, 60);
  DrawRectangle(d, x1, 0, maxX, 60);
  if (kind == BoxKind::ToneFirstWaiting) {
    Tone(d, pitch);
    Delay(d, 200);
  }
  for (const BoxLine& l : lines) OutTextXY(d, textX, l.y, l.text);
  if (kind != BoxKind::ToneFirstWaiting) {
    Tone(d, pitch);
    Delay(d, 200);
  }
  // A Lasting box stays on the screen; nothing was saved for it, so there is nothing to restore.
  if (!waits) return;
  WaitClick(app);
  RestoreRegion(d, x1, 0, 0, 0);
}

void ShowErrorPopup(App& app, const std::string& message) { ErrorPopup(app.dev, message); }

void ShowRefusal(App& app, const std::string& title, int col, int row, const std::string& reason) {
  InfoBox(app, "; " + title + " ; Spalte " + std::to_string(col) + ", Zeile " + std::to_string(row) +
                   " ;" + reason);
}

}  // namespace tavo
