/*
 * Changes the part of the diagram on view, by dragging a scroll-bar thumb or by typing a zoom
 * factor. A drag moves a saved picture of the thumb by xor and stores the new position when the
 * button is released. The zoom box saves the screen beneath it, reads a line through InputLine and
 * has ZoomEntryValue turn the text into a number. Both end with RedrawView, which draws the view
 * from the changed state.
 */
#include "editor/view_controls.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "view/diagram_view.h"

namespace tavo {
namespace {

// The lower bound wins if the bounds cross. Working in 64 bits keeps the caller's subtraction from
// overflowing before the value is limited.
int32_t Clamp32(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::max(lo, std::min(v, hi))); }

// Replaces the drawn thumb while it is dragged: along is the pointer coordinate that moves it.
void DragThumb(App& app, bool vertical) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  ViewState& v = app.view;
  ShellState& s = app.shell;
  MouseStateValue& m = app.mouse;
  const int32_t mx = MaxX(d), my = MaxY(d);
  int32_t& thumb = vertical ? v.ThumbY : v.ThumbX;
  const int32_t length = vertical ? s.ThumbLengthY : s.ThumbLengthX;
  const int64_t lo = vertical ? g.AreaTop + 2 : g.AreaLeft + 2;
  // With AreaTop 20, AreaBottom 300 and a length of 50, the thumb moves between 22 and 249. If it
  // is longer than its track, hi becomes lo and it stays put.
  const int64_t hi = std::max<int64_t>(lo, static_cast<int64_t>(vertical ? g.AreaBottom : g.AreaRight) - length - 1);
  if (vertical) SaveRegion(d, g.AreaRight + 3, thumb, mx - 2, thumb + length);
  else SaveRegion(d, thumb, g.AreaBottom + 3, thumb + length, my - 2);
  // Keeps the grabbed point under the pointer: grabbed at 105 with the thumb at 100, the offset is
  // 5, and a pointer at 130 puts the thumb at 125.
  const int32_t offset = (vertical ? m.y : m.x) - thumb;
  int32_t last = thumb;
  do {
    PollInput(app);
    const int32_t pos = Clamp32(static_cast<int64_t>(vertical ? m.y : m.x) - offset, lo, hi);
    if (pos != last) {
      PointerMove(app, s.prevX, s.prevY, m.x, m.y);
      s.prevX = m.x;
      s.prevY = m.y;
      // The first xor removes the picture at the old place and the second draws it at the new one.
      // That only works if last is exactly where it was drawn before.
      RestoreRegion(d, vertical ? g.AreaRight + 3 : last, vertical ? last : g.AreaBottom + 3, 1, 0);
      RestoreRegion(d, vertical ? g.AreaRight + 3 : pos, vertical ? pos : g.AreaBottom + 3, 1, 0);
      last = pos;
    }
  } while (m.button != ButtonNone && m.button != ButtonConsumed);
  RegionFree(d, 0, 0);
  // The view's thumb position stays unchanged during the drag and is set here, before the redraw
  // that needs it.
  thumb = last;
  const bool shown = s.pointerVisible;
  HidePointer(app);
  RedrawView(app, 0);
  if (shown) ShowPointer(app, m.x, m.y);
}

// On failure errorPos is the 1-based position of the first character that does not fit, or one
// past the end if the text stops too early: "1e" gives 3. Leading spaces are accepted, trailing
// ones are not.
bool ParseReal(const std::string& s, double& value, size_t& errorPos) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  const bool negative = i < n && s[i] == '-';
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t number = i;
  size_t digits = 0;
  auto digit = [&](size_t k) { return k < n && std::isdigit(static_cast<unsigned char>(s[k])); };
  while (digit(i)) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) {
    errorPos = i + 1;
    return false;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (digit(i)) ++i, ++exponent;
    if (exponent == 0) {
      errorPos = i + 1;
      return false;
    }
  }
  if (i < n) {
    errorPos = i + 1;
    return false;
  }
  double v = 0;
  // The sign is left out because from_chars rejects a plus; it is applied at the end.
  std::string body = s.substr(number);
  if (!body.empty() && body[0] == '.') body.insert(body.begin(), '0');
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  // The syntax has been checked by now, so this catches numbers out of double's range, such as
  // "1e999".
  if (r.ec != std::errc()) {
    errorPos = 1;
    return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

// Repairs the text at the reported position until it parses, keeping five characters, so that
// unreadable ones are pushed out on the right. "2,5" becomes "2.,5", "2.0,5", "2.00," and then
// "2.000", which gives 2.
double ZoomEntryValue(const std::string& entry) {
  std::string text = entry.substr(0, 5);
  // Each repair inserts one character; a text that stops changing cannot become a number.
  for (int attempt = 0; attempt < 16; ++attempt) {
    double value;
    size_t k;
    if (ParseReal(text, value, k)) return value;
    // The text ended too early, so there is no character to repair. An empty entry ends here with
    // 0, which ZoomInput rejects.
    if (k > text.size()) return 0;
    const std::string before = text;
    text.insert(k - 1, text.find('.') != std::string::npos ? "0" : ".");
    text.resize(std::min<size_t>(text.size(), 5));
    if (text == before) return 0;
  }
  return 0;
}

void ZoomInput(App& app) {
  Device& d = app.dev;
  const int32_t c = MaxX(d) / 2, left = c - 120, right = c + 120, o = left + 25;
  SaveRegion(d, left, 80, right, 145);
  RestoreRegion(d, left, 80, 1, 0);
  // Black text needs a white box: the black one the region trick leaves is inverted first.
  Invert_Range(d, left, 80, right, 145);
  int fillPattern, fillColor;
  // Read first, so that the caller's fill style can be set again after the box is drawn.
  GetFillSettings(d, fillPattern, fillColor);
  SetFillStyle(d, 0, app.shell.backColorIndex);
  DrawRectangle(d, left + 1, 81, right - 1, 144);
  SetFillStyle(d, fillPattern, fillColor);
  OutTextXY(d, o, 90, "  Zoomfaktor eingeben :");
  DrawLine(d, o + 8, 99, o + 184, 99);
  const std::string current = ZoomFactorText(app.view.ZoomFactor);
  OutTextXY(d, o, 110, " alter Faktor : " + current);
  OutTextXY(d, o, 125, " neuer Faktor : ");
  InputLine(app, o + 128, 125, 6, 'R', current);
  const double value = ZoomEntryValue(app.shell.InputResult);
  if (app.shell.InputCancelled) {
    // Esc, a click or the close request: the old factor stays, without a message.
  } else if (value >= 1 && value <= 5) {
    // Both limits, 1 and 5, are accepted.
    app.view.ZoomFactor = value;
  } else {
    // The message replaces the whole input line.
    ClearBox(app, o, std::min(125, 125 - TextHeight(d, "0")), o + 200, 135);
    // Everything below 1 gets the second message, including the 0 that stands for unreadable text.
    OutTextXY(d, o, 125, value > 5 ? "**  Faktor zu gross  **" : "*  Ungueltige Eingabe * ");
    // Keeps the message on screen before the saved picture covers it.
    Delay(d, 2000);
  }
  RestoreRegion(d, left, 80, 0, 0);
  RegionFree(d, 0, 0);
  RedrawView(app, 0);
}

// Returns only after the button is released or its click is consumed.
void DragVerticalThumb(App& app) { DragThumb(app, true); }
void DragHorizontalThumb(App& app) { DragThumb(app, false); }

}  // namespace tavo
