// The simulation's messages: the small boxes it draws in the top right corner, the error window,
// and the refusals of parameters that cannot be simulated. A host without windows gets the texts
// printed instead of boxes that wait for a click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

struct App;

struct BoxLine {
  int32_t y;
  std::string text;
};

enum class BoxKind {
  Waiting,          // saved region; text, tone; waits for a mouse button, restores the region
  ToneFirstWaiting, // as Waiting, but the tone sounds before the text is written
  Lasting,          // no saved region and no wait: the box stays until the screen is cleared
};

// A box in the strip (x1, 0)-(MaxX, 60) with its lines written at textX.
void ShowCornerBox(App& app, BoxKind kind, int32_t x1, int32_t textX, int pitch,
                   const std::vector<BoxLine>& lines);

// The error window (a host without windows prints it).
void ShowErrorPopup(App& app, const std::string& message);

// A block or source whose parameters cannot be run: an InfoBox naming the problem and the cell.
void ShowRefusal(App& app, const std::string& title, int col, int row, const std::string& reason);

}  // namespace tavo
