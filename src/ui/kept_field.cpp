/*
 * Leaves out a WriteField whose result is still on the screen, judged by place, text, Look and a
 * PaintWatch that notices painting since the last write. The watch is registered with the device
 * for the field's whole life, so the device must outlive the field.
 */
#include "ui/kept_field.h"

#include "ui/app_context.h"
#include "ui/dialogs.h"

namespace tavo {

KeptField::Look KeptField::LookOf(Device& d) {
  const DeviceState& s = d.st;
  return {s.viewport, s.backColor, s.fontFace, s.textDirection, s.charSize, s.justifyH, s.justifyV, MaxX(d), MaxY(d)};
}

KeptField::KeptField(Device& d) : d_(d) { watched_ = WatchPaint(d_, watch_); }

KeptField::~KeptField() {
  if (watched_) UnwatchPaint(d_, watch_);
}

void KeptField::write(App& app, int32_t x, int32_t y, const std::string& text) {
  Device& d = app.dev;
  const Look look = LookOf(d);
  // A copy of the drawing for another medium must see every write.
  const bool same = watched_ && !watch_.painted && !d.trace && d.st.drawingActive && x == x_ &&
                    y == y_ && text == text_ && look == look_;
  if (same) {
    // What clearing the field leaves behind.
    d.st.fillStyle = FillStyle::None;
    d.st.fillColor = d.st.backColor;
    return;
  }
  watch_ = PaintWatch{};
  watch_.recording = true;
  WriteField(app, x, y, text);
  ++drawn_;
  watch_.recording = false;
  // The field's own painting must not count, or the next identical write would never be left out.
  watch_.painted = false;
  x_ = x;
  y_ = y;
  text_ = text;
  look_ = look;
}

}  // namespace tavo
