/*
 * Lets the user change the grid of the surface picture in a box drawn over it, one field after
 * another, and then has the grid computed anew. RunSurfaceParameterDialog saves the pixels under
 * the box, edits a copy of the parameters through EditNumber, EditReal and EditSecondEnd, and puts
 * the pixels back at the end. Those three repeat EditText, directly or through EditReal, until an
 * entry converts and is accepted. A closed window travels up as FieldEnd::Closed and then as
 * false, which skips the remaining fields and the computation.
 */
#include "screens/surface_dialog.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "draw/kept_settings.h"
#include "device/input_state.h"
#include "device/screen_device.h"
#include "frequency/analysis_panel.h"
#include "plot/plot_frame.h"
#include "ui/app_context.h"

namespace tavo {

namespace {

constexpr uint8_t kBackspace = 8, kReturn = 13, kEscape = 27;
// Second codes, read after a first code of 0. They must be tested apart from the plain codes,
// where 71 is the letter G.
constexpr uint8_t kHome = 71, kEnd = 79, kLeft = 75, kRight = 77, kInsert = 82, kDelete = 83;
constexpr int kSolidFill = 1;
constexpr int kBoxColour = 7, kOutlineColour = 5, kTextColour = 0;
// The dialog's lines are 10 pixels apart and its captions align their colons with blanks: a
// monospaced font of 9 pixels, hanging below its point.
constexpr int kCourierFont = 2, kDialogCharSize = 7;
constexpr int kHangingText = 2;

void RingBell(Device& d) { d.host->writeConsole("\a"); }

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// The field's area: at least width characters and the cursor behind the last one.
void EraseField(Device& d, const EditField& f, const std::string& text, int32_t charWidth, int32_t height) {
  // With width 4 and characters 8 pixels wide, a short text clears 4 * 8 + 8 = 40 pixels; a longer
  // one clears its own width plus the cursor's. The extra 4 rows below take in the cursor line at
  // height + 2.
  const int32_t shown = std::max<int32_t>(TextWidth(d, text), f.width * charWidth) + charWidth;
  SetFillStyle(d, kSolidFill, f.eraseColour);
  FillBar(d, f.x, f.y, f.x + shown + 1, f.y + height + 4);
}

// The cursor is a line under the character at that index; drawing it again in the erase colour
// removes it.
void DrawCursor(Device& d, const EditField& f, const std::string& text, size_t cursor, int32_t charWidth,
                int32_t height, int colour) {
  const int32_t x = f.x + TextWidth(d, text.substr(0, cursor));
  SetDrawColor(d, colour);
  DrawLine(d, x, f.y + height + 2, x + charWidth, f.y + height + 2);
}

// The value of a field as the user sees it: blanks dropped, then converted.
bool ConvertInteger(const std::string& text, int32_t& value) { return ConvertPanelInteger(WithoutBlanks(text), value); }

// value is written only after a successful conversion, so a failed one leaves the caller's number
// alone.
bool ConvertReal(const std::string& text, long double& value) {
  double v = 0;
  if (!ConvertPanelReal(WithoutBlanks(text), v)) return false;
  value = v;
  return true;
}

}  // namespace

// Repaints the whole field before each key, so the key handling only has to change text, cursor
// and insert. After Closed, text holds whatever was typed so far, and the callers drop it.
FieldEnd EditText(Device& d, const EditField& f, std::string& text) {
  const std::string old = text;
  KeptSettings keptText(d, KeptSettings::Text);
  int keptPattern = 0, keptFill = 0;
  GetFillSettings(d, keptPattern, keptFill);
  const int keptColour = GetDrawColor(d);
  SetTextJustify(d, 0, kHangingText);
  const int32_t charWidth = std::max<int32_t>(1, TextWidth(d, "0"));
  const int32_t height = TextHeight(d, "0");
  const size_t width = static_cast<size_t>(std::max(1, f.width));

  // cursor stays within 0..text.size(); the substr, erase and insert calls below depend on that.
  size_t cursor = text.size();
  bool insert = true, firstKey = true;
  FieldEnd end = FieldEnd::Return;
  for (;;) {
    EraseField(d, f, text, charWidth, height);
    SetDrawColor(d, f.textColour);
    OutTextXY(d, f.x, f.y, text);
    DrawCursor(d, f, text, cursor, charWidth, height, f.textColour);
    const uint8_t code = ReadKey(d.input, *d.host);
    if (d.input.closeRequested) {
      end = FieldEnd::Closed;
      break;
    }
    DrawCursor(d, f, text, cursor, charWidth, height, f.eraseColour);
    if (code == kReturn) break;
    if (code == kEscape) {
      text = old;
      end = FieldEnd::Escape;
      break;
    }
    // The second code needs its own read, and the window can be closed during that one too.
    if (code == 0) {
      const uint8_t extended = ReadKey(d.input, *d.host);
      if (d.input.closeRequested) {
        end = FieldEnd::Closed;
        break;
      }
      switch (extended) {
        case kHome: cursor = 0; break;
        case kEnd: cursor = text.size(); break;
        // Subtracts 1 or 0, so the unsigned index cannot wrap below 0.
        case kLeft: cursor -= cursor > 0; break;
        case kRight:
          if (cursor < text.size()) ++cursor;
          else if (text.size() < width) text += ' ', ++cursor;
          break;
        case kInsert: insert = !insert; break;
        case kDelete:
          if (cursor < text.size()) text.erase(cursor, 1);
          break;
        default: break;
      }
      continue;
    }
    if (code == kBackspace) {
      if (cursor > 0) text.erase(--cursor, 1);
      continue;
    }
    // Other control codes are ignored and leave firstKey as it was.
    if (code < 32 || code == 127) continue;
    const char c = static_cast<char>(code);
    // The first character typed replaces the value, even after the cursor was moved.
    if (std::exchange(firstKey, false)) {
      // No length check is needed here, since width is at least 1.
      text.assign(1, c);
      cursor = 1;
    } else if (insert) {
      // A full field refuses insertion but can still be overwritten: in "1234" at width 4, typing
      // 9 at cursor 1 does nothing in insert mode and gives "1934" otherwise.
      if (text.size() < width) text.insert(cursor++, 1, c);
    } else if (cursor < text.size()) {
      text[cursor++] = c;
    } else if (text.size() < width) {
      text += c;
      ++cursor;
    }
  }
  // The last repaint leaves out the cursor, so a finished field shows only its text.
  EraseField(d, f, text, charWidth, height);
  SetDrawColor(d, f.textColour);
  OutTextXY(d, f.x, f.y, text);
  SetFillStyle(d, keptPattern, keptFill);
  SetDrawColor(d, keptColour);
  return end;
}

// Tries 3 decimals first and drops one at a time until the text fits: -3.14159 at width 4 goes
// through "-3.142" and "-3.14" to "-3.1". If even the whole number is too long, it is returned at
// its full length.
std::string FieldText(long double value, int width) {
  std::string text;
  for (int decimals = 3; decimals >= 0; --decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, value);
    text = buf;
    // Zeros are stripped only behind a point; otherwise "10" would turn into "1".
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value such as -0.0001 prints as "-0.000" and is stripped to "-0".
    if (text == "-0") text = "0";
    if (static_cast<int>(text.size()) <= width) break;
  }
  return text;
}

// Esc counts as a finished field and returns true with value unchanged, so the dialog goes on to
// the next one. After a refusal the field starts again from value, not from the rejected text.
bool EditNumber(Device& d, const EditField& field, int32_t& value, int32_t low, int32_t high) {
  for (;;) {
    std::string text = std::to_string(value);
    const FieldEnd end = EditText(d, field, text);
    if (end == FieldEnd::Closed) return false;
    if (end == FieldEnd::Escape) return true;
    int32_t typed = 0;
    if (ConvertInteger(text, typed) && typed >= low && typed <= high) {
      value = typed;
      return true;
    }
    RingBell(d);
  }
}

bool EditReal(Device& d, const EditField& field, long double& value, long double low, long double high) {
  for (;;) {
    // Return on an untouched field converts this shortened text, so 0.1234 shown as "0.12" is
    // stored as 0.12, while Esc keeps the full value.
    std::string text = FieldText(value, field.width);
    const FieldEnd end = EditText(d, field, text);
    if (end == FieldEnd::Closed) return false;
    if (end == FieldEnd::Escape) return true;
    long double typed = 0;
    if (ConvertReal(text, typed) && typed >= low && typed <= high) {
      value = typed;
      return true;
    }
    RingBell(d);
  }
}

namespace {

// The second end of a range: like EditReal, but the first end itself is refused too.
bool EditSecondEnd(Device& d, const EditField& field, long double& value, long double first) {
  for (;;) {
    long double typed = value;
    if (!EditReal(d, field, typed, kDialogLeastEnd, kDialogMostEnd)) return false;
    // EditReal does not tell Esc from Return, so an unchanged value is accepted even when it
    // equals first. Without that, Esc on such a pair would ring and ask again without end;
    // OrderEnds resolves the equal pair later.
    if (typed == value || typed != first) {
      value = typed;
      return true;
    }
    RingBell(d);
  }
}

// Reversed ends swapped; equal ends (left so by Esc) back to the pair the dialog began with.
void OrderEnds(long double& low, long double& high, long double oldLow, long double oldHigh) {
  // 3 and -1 become -1 and 3. If the range was -4..0 and the user enters 0 for the first end and
  // leaves the second with Esc, 0 and 0 become -4 and 0 again.
  if (low > high) std::swap(low, high);
  if (low == high) low = oldLow, high = oldHigh;
}

std::string FixedValue(long double v) { return FixedText(v, 5, 3); }

}  // namespace

bool RunSurfaceParameterDialog(App& app, SurfaceScene& scene, SurfaceGridParameters& grid, const RegridFn& regrid) {
  Device& d = app.dev;
  const int32_t maxX = MaxX(d), maxY = MaxY(d);
  const int32_t mid = RoundHalfEven(maxX / 2.0), quarter = RoundHalfEven(maxX / 4.0);
  // The box takes the middle half of the width: maxX = 639 gives mid 320 and quarter 160, so x
  // runs from 160 to 480.
  const int32_t x1 = mid - quarter, x2 = mid + quarter, y1 = 20, y2 = RoundHalfEven(maxY / 2.0);
  KeptSettings kept(d, KeptSettings::View | KeptSettings::Text);
  SetViewPort(d, 0, 0, maxX, maxY, false);
  // The box with its outline; rectangles leave out their second corner.
  SaveRegion(d, x1, y1, x2 + 1, y2 + 1);
  // Nothing has been drawn yet, and true lets the viewer carry on.
  if (!d.st.region.present) return true;
  const int keptColour = GetDrawColor(d);
  int keptPattern = 0, keptFill = 0;
  GetFillSettings(d, keptPattern, keptFill);

  SetFillStyle(d, kSolidFill, kBoxColour);
  FillBar(d, x1, y1, x2 + 1, y2 + 1);
  SetDrawColor(d, kOutlineColour);
  DrawRectangle(d, x1, y1, x2, y2);
  DrawRectangle(d, x1 + 3, y1 + 3, x2 - 3, y2 - 3);
  // From here on, coordinates count from the inside of the outline, and inner is the width of that
  // area.
  SetViewPort(d, x1 + 5, y1 + 5, x2 - 5, y2 - 5, true);
  const int32_t inner = x2 - x1 - 10;
  SetDrawColor(d, kTextColour);
  SetTextStyle(d, kCourierFont, 0, kDialogCharSize);
  SetTextJustify(d, 0, kHangingText);

  OutTextXY(d, 0, 0, "Folgende Paramenter sind gesetzt:");
  DrawLine(d, 0, 10, inner, 10);
  OutTextXY(d, 5, 15, "Anzahl der Kurven       : " + std::to_string(grid.n));
  OutTextXY(d, 5, 25, "Koordinaten der X-Achse : X1 = " + FixedValue(grid.x1));
  OutTextXY(d, 5, 35, "                          X2 = " + FixedValue(grid.x2));
  OutTextXY(d, 5, 45, "Koordinaten der Y-Achse : Y1 = " + FixedValue(grid.y1));
  OutTextXY(d, 5, 55, "                          Y2 = " + FixedValue(grid.y2));
  DrawLine(d, 0, 65, inner, 65);
  DrawLine(d, 0, 67, inner, 67);
  // The literal is split because b and e are hex digits and would otherwise be read as part of the
  // escape.
  OutTextXY(d, 10, 75, "ESC=\xFC" "bernehmen ; RETURN nach Eingabe");
  DrawLine(d, 0, 85, inner, 85);

  // Prompts with their field right behind.
  auto field = [&](const char* prompt, int32_t y) {
    OutTextXY(d, 0, y, prompt);
    EditField f;
    f.x = TextWidth(d, prompt);
    f.y = y;
    f.eraseColour = kBoxColour;
    f.textColour = kTextColour;
    f.width = 4;
    return f;
  };
  // Edits go into a copy, so closing the window halfway leaves grid untouched, and OrderEnds can
  // still fall back on the old ends.
  SurfaceGridParameters edited = grid;
  // The && chain stops at the first closed field; each prompt is drawn only when its turn comes,
  // as field() runs while the arguments are evaluated.
  bool open = EditNumber(d, field("Neue Kurvenanzahl : ", 95), edited.n, kDialogLeastCurves, kDialogMostCurves) &&
              EditReal(d, field("Neuer X1-Wert : ", 105), edited.x1, kDialogLeastEnd, kDialogMostEnd) &&
              EditSecondEnd(d, field("Neuer X2-Wert : ", 115), edited.x2, edited.x1) &&
              EditReal(d, field("Neuer Y1-Wert : ", 125), edited.y1, kDialogLeastEnd, kDialogMostEnd) &&
              EditSecondEnd(d, field("Neuer Y2-Wert : ", 135), edited.y2, edited.y1);
  if (open) {
    OrderEnds(edited.x1, edited.x2, grid.x1, grid.x2);
    OrderEnds(edited.y1, edited.y2, grid.y1, grid.y2);
    SetDrawColor(d, kTextColour);
    OutTextXY(d, 0, 150, kDialogWaitText);
    // Gives the host a turn before the long computation, so that the wait text can appear.
    ProcessEvents(d);
    grid = edited;
    if (regrid) regrid(grid, scene);
  }

  SetViewPort(d, x1, y1, x2, y2, true);
  ClearViewPort(d);
  // The saved region goes back at full-screen coordinates, so the box's viewport has to be left
  // first.
  SetViewPort(d, 0, 0, maxX, maxY, false);
  RestoreRegion(d, x1, y1, 0, 0);
  RegionFree(d, 0, 0);
  SetFillStyle(d, keptPattern, keptFill);
  SetDrawColor(d, keptColour);
  return open;
}

}  // namespace tavo
