// The questions and messages the program shows on its own drawing surface.
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

struct App;

// A message box; ";" separates its lines. Waits for a click. On a console host the text is printed.
void InfoBox(App& app, const std::string& message);
// Answered by the left button, space or J (yes), the right button, Enter or N (no); firstLine, when
// given, stands above the question.
bool YesNoBox(App& app, const std::string& question, const std::string& firstLine = "");
// A one-line editor of exactly length characters; kind 'I' integer, 'R' real, 'S' string.
// Returns the text (also kept in app.shell.InputResult), padded with blanks. Esc or a mouse click
// leave it with the initial text, the window's close request with the text as it stands; both
// set app.shell.InputCancelled. Tab inverts the screen, when that is enabled, and the editing
// goes on.
std::string InputLine(App& app, int32_t x, int32_t y, int length, char kind, const std::string& text);
void ClearBox(App& app, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void WaitClick(App& app);
void WriteField(App& app, int32_t x, int32_t y, const std::string& text);

}  // namespace tavo
