// The input poll that every interactive loop of the program runs on.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo {

struct App;

// Where the pointer is, as PollInput reports it.
enum EventCode : uint8_t {
  EventMenuBar = 0,
  EventQuitBox = 1,
  EventAreaGap = 2,
  EventPaletteButton = 3,
  EventPageButton = 4,
  EventScrollBar = 5,
  EventHorizontalThumb = 6,
  EventZoomLeft = 7,
  EventZoomMiddle = 8,
  EventZoomRight = 9,
  EventPadLeftLower = 10,
  EventPadLeftUpper = 11,
  EventPadRightLower = 12,
  EventPadRightUpper = 13,
  EventPadMiddle = 14,
  EventAreaCell = 15,
  EventElsewhere = 16,
};

// Reads the mouse (while ReadPointer is set) and one key, and classifies the pointer position.
uint8_t PollInput(App& app, int32_t& x, int32_t& y, uint8_t& button);
// Convenience form on app.mouse.
uint8_t PollInput(App& app);
// The same, offering every key code to claimKey first; a claimed key has no other effect.
uint8_t PollInput(App& app, const std::function<bool(uint8_t)>& claimKey);
// The classification alone; also sets the in-area flag.
uint8_t ClassifyPointer(App& app, int32_t x, int32_t y);
void FlushKeys(App& app);
// Inverts every pixel of the screen in five strips (the Tab key).
void InvertScreen(App& app);

}  // namespace tavo
