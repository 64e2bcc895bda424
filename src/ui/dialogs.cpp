/*
 * Shows messages, questions and an entry field directly on the drawing surface, each with its own
 * wait loop, so the caller goes on only once the user has answered (a message printed on a console
 * does not wait). YesNoBox puts back the pixels it covered, while InfoBox leaves its box standing
 * and InputLine its text. The boxes read the mouse through PollInput and app.mouse; InputLine
 * works on the device's input directly.
 */
#include "ui/dialogs.h"

#include <algorithm>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

bool PrintsMessages(App& app) { return app.dev.host && app.dev.host->consoleMessages(); }

}  // namespace

void InfoBox(App& app, const std::string& message) {
  Device& d = app.dev;
  if (PrintsMessages(app)) {
    d.host->printMessage(message);
    return;
  }
  // The pointer is XORed onto the screen, so it must be off before the box is drawn: taking it
  // away afterwards would leave marks.
  HidePointer(app);
  KeptSettings kept(d, KeptSettings::Text);
  SetTextJustify(d, 0, 2);
  SetTextStyle(d, 0, 0, 10);
  int draw = GetDrawColor(d), back = GetBackColor(d);
  SetDrawColor(d, 0);
  SetBackColor(d, 15);

  // The literal is split because "c" is a hex digit and would be read as part of the \xFC escape.
  // The message "A;B" becomes five lines: A, B, a blank one, the prompt and an empty last one.
  std::string rest = message + ";; Taste dr\xFC" "cken!;";
  int lines = 1;
  for (char ch : rest) lines += ch == ';';
  int32_t c = MaxX(d) / 2;
  // The box is cleared first: with no fill set its outline alone would leave the screen under it,
  // and the next message would be written over the last one.
  int fillPattern = 0, fillColour = 0;
  GetFillSettings(d, fillPattern, fillColour);
  ClearBox(app, c - 120, 50, c + 120, 170);
  DrawRectangle(d, c - 120, 50, c + 120, 170);
  SetFillStyle(d, fillPattern, fillColour);
  SetDrawColor(d, draw);
  SetBackColor(d, back);

  int32_t w = TextWidth(d, "b"), h = TextHeight(d, "b");
  for (int i = 1; i <= lines; ++i) {
    size_t semi = rest.find(';');
    std::string line = semi == std::string::npos ? rest : rest.substr(0, semi);
    OutTextXY(d, c - 120 + w, 50 + i * h, line);
    rest = semi == std::string::npos ? std::string() : rest.substr(semi + 1);
  }
  Tone(d, 500);
  Delay(d, 200);
  WaitClick(app);
  // Two inversions cancel out: the box flashes and its pixels end as they were.
  for (int i = 0; i < 2; ++i) {
    Invert_Range(d, c - 120, 50, c + 120, 170);
    ProcessEvents(d);
  }
  ShowPointer(app, app.mouse.x, app.mouse.y);
}

bool YesNoBox(App& app, const std::string& question, const std::string& firstLine) {
  Device& d = app.dev;
  // Keys typed ahead must not answer a question the user has not seen yet.
  FlushKeys(app);
  int32_t c = MaxX(d) / 2;
  SaveRegion(d, c - 120, 50, c + 120, 170);
  RestoreRegion(d, c - 120, 50, 1, 0);
  ProcessEvents(d);
  // Inverted here and again after the drawing: pixels not drawn on return to what they were, the
  // drawn ones end inverted.
  Invert_Range(d, c - 120, 50, c + 120, 170);
  DrawRectangle(d, c - 119, 51, c + 119, 169);
  if (!firstLine.empty())
    OutTextXY(d, c - 120 + (240 - 8 * static_cast<int32_t>(firstLine.size())) / 2, 68, firstLine);
  // Centred in the box of 240 at 8 per character: 20 characters take 160 and start 40 from the
  // left edge, 30 fill the width.
  OutTextXY(d, c - 120 + (240 - 8 * static_cast<int32_t>(question.size())) / 2, 85, question);
  OutTextXY(d, c - 98, 110, "LMB/J                          RMB/N");
  DrawRectangle(d, c - 105, 113, c - 52, 140);
  OutTextXY(d, c - 91, 135, "JA");
  DrawRectangle(d, c + 52, 113, c + 105, 140);
  OutTextXY(d, c + 60, 135, "NEIN");
  Invert_Range(d, c - 120, 50, c + 120, 170);

  bool answered = false, yes = false;
  auto answerKey = [&](uint8_t key) {
    if (key == 'J' || key == 'j') answered = yes = true;
    else if (key == 'N' || key == 'n') answered = true, yes = false;
    return answered;
  };
  while (!answered) {
    PollInput(app, answerKey);
    if (app.mouse.button == ButtonLeft || app.mouse.button == ButtonRight) {
      yes = app.mouse.button == ButtonLeft;
      answered = true;
    }
  }
  RestoreRegion(d, c - 120, 50, 0, 0);
  RegionFree(d, 0, 0);
  ProcessEvents(d);
  return yes;
}

namespace {

// Codes 0, 8 and 13 pass for every kind because InputLine acts on them instead of inserting them.
// Characters are judged singly, not by their order, so kind 'R' lets "1-E." through, and kind 'I'
// takes no sign.
bool Accepted(char kind, uint8_t code) {
  if (code == 0 || code == 8 || code == 13) return true;
  bool digit = code >= '0' && code <= '9';
  if (kind == 'I') return digit;
  if (kind == 'R') return digit || code == '-' || code == '.' || code == 'E' || code == 'e';
  return true;
}

// Clears the text cell row from character position p (1-based) to the end and writes the tail again.
void RedrawTail(App& app, int32_t x, int32_t y, const std::string& oldText, const std::string& text, int p) {
  Device& d = app.dev;
  TextSettings t = GetTextSettings(d);
  int32_t h = TextHeight(d, oldText + text);
  // The top of the cell follows the vertical justification: with h = 12 and y = 100 it is 88, 94
  // or 100 for the values 0, 1 and 2.
  int32_t top = y + (h / 2) * t.vertical - h;
  int32_t left = x + TextWidth(d, text.substr(0, p - 1));
  // The wider of the two texts sets the right edge, so that nothing of a longer old text stays
  // behind.
  int32_t right = x + std::max(TextWidth(d, oldText), TextWidth(d, text)) + 3;
  int pattern, color;
  GetFillSettings(d, pattern, color);
  SetFillStyle(d, 1, app.shell.backColorIndex);
  FillBar(d, left, top, right, top + h + 1);
  SetFillStyle(d, pattern, color);
  OutTextXY(d, left, y, text.substr(p - 1));
}

}  // namespace

// text holds exactly n characters throughout: an insert drops the last one, a deletion appends a
// blank. p is the cursor's position from 1 to n, which keeps the substr and erase calls in range.
// Each round underlines the cursor cell, waits for a usable key, removes the line and applies the
// key.
std::string InputLine(App& app, int32_t x, int32_t y, int length, char kind, const std::string& initial) {
  Device& d = app.dev;
  const int n = std::max(length, 1);
  std::string text = initial.substr(0, n);
  text.resize(n, ' ');
  SetDrawColor(d, app.shell.drawColorIndex);
  OutTextXY(d, x, y, text);
  int p = 1;
  bool done = false;
  while (!done) {
    int32_t charW = TextWidth(d, text.substr(p - 1, 1));
    // The width up to and including the cursor's cell, less that cell: at 8 per character and p =
    // 3 the cell starts at x + 24 - 8 = x + 16.
    int32_t l = x + TextWidth(d, text.substr(0, p)) - charW;
    SetDrawColor(d, app.shell.drawColorIndex);
    DrawLine(d, l - 2, y + 2, l + charW + 2, y + 2);
    ProcessEvents(d);
    uint8_t key = 0;
    bool cancelled = false, invert = false, closed = false;
    for (;;) {
      // Waits for a key, a click or the window's close request.
      while (!KeyPressed(d.input) && !d.input.closeRequested && d.input.mouse.pressLatch == ButtonNone)
        ProcessEvents(d);
      if (d.input.closeRequested) {
        closed = true;
        break;
      }
      if (d.input.mouse.pressLatch != ButtonNone) {
        // The click ends the entry and goes no further.
        while (d.input.mouse.button != ButtonNone && !d.input.closeRequested) ProcessEvents(d);
        int32_t cx = 0, cy = 0;
        TakeMouseButton(d.input, cx, cy);
        cancelled = true;
        break;
      }
      key = ReadKey(d.input, *d.host);
      if (key == 27) {
        cancelled = true;
        break;
      }
      if (key == 9) {
        invert = true;
        break;
      }
      if (Accepted(kind, key)) break;
    }
    // The underline is painted over while l and charW still belong to it; the key may move the
    // cursor or change the widths.
    SetDrawColor(d, app.shell.backColorIndex);
    DrawLine(d, l - 2, y + 2, l + charW + 2, y + 2);
    SetDrawColor(d, app.shell.drawColorIndex);
    if (cancelled || closed) {
      // After a close request every key reads as 0: the text stays as it stands.
      if (cancelled) {
        text = initial.substr(0, n);
        text.resize(n, ' ');
      }
      app.shell.InputResult = text;
      app.shell.InputCancelled = true;
      return text;
    }
    if (invert) {
      if (app.shell.screenInversionEnabled) InvertScreen(app);
      continue;
    }

    std::string old = text;
    if (key == 13) {
      done = true;
    } else if (key == 8) {
      if (p > 1) {
        --p;
        text.erase(p - 1, 1);
        text.push_back(' ');
      }
    } else if (key != 0) {
      // With n = 5 and p = 2, typing 9 turns "12   " into "192  " and p into 3. At p = n the
      // cursor stays, so further typing replaces the last character.
      text.insert(text.begin() + (p - 1), static_cast<char>(key));
      text.resize(n);
      p = std::min(p + 1, n);
    } else {
      // Code 0 announces a key without a character. Its second code moves the cursor left (75),
      // right (77), to the start (71) or to the end (79), or deletes at the cursor (83); others
      // change nothing.
      uint8_t second = ReadKey(d.input, *d.host);
      if (second == 75 && p > 1) --p;
      else if (second == 77 && p < n) ++p;
      else if (second == 71) p = 1;
      else if (second == 79) p = n;
      else if (second == 83) {
        text.erase(p - 1, 1);
        text.push_back(' ');
      }
    }
    if (text != old) {
      // Redraw from the first changed position, which may lie left of the cursor after an insert.
      int from = 1;
      while (from <= n && text[from - 1] == old[from - 1]) ++from;
      RedrawTail(app, x, y, old, text, std::min(from, n));
    }
  }
  app.shell.InputResult = text;
  app.shell.InputCancelled = false;
  return text;
}

void ClearBox(App& app, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Device& d = app.dev;
  // The view is narrowed to the box only for the clearing; kept gives the caller's view back on
  // return.
  KeptSettings kept(d, KeptSettings::View);
  SetViewPort(d, x1, y1, x2, y2, true);
  ClearViewPort(d);
}

// Polls before it tests, so a button left in app.mouse by an earlier poll does not end the wait.
void WaitClick(App& app) {
  do {
    PollInput(app);
  } while (app.mouse.button != ButtonLeft && app.mouse.button != ButtonRight);
}

void WriteField(App& app, int32_t x, int32_t y, const std::string& text) {
  Device& d = app.dev;
  {
    // The block ends before the text is written, so the caller's view is back by then and x and y
    // count from it again.
    KeptSettings kept(d, KeptSettings::View);
    SetViewPort(d, x, y, x + TextWidth(d, text), y + TextHeight(d, text.substr(0, 1)), false);
    ClearViewPort(d);
  }
  OutTextXY(d, x, y, text);
}

}  // namespace tavo
