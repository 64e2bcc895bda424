// A text field that a loop writes in every cycle, mostly with the same text (a running status
// line). Writing a text that the screen still shows as the last write left it, with the same
// settings, would change no pixel; the field leaves such a write out and only puts the device in
// the state the write would have left it in.
#pragma once

#include <cstdint>
#include <string>

#include "device/screen_device.h"

namespace tavo {

struct App;

class KeptField {
 public:
  explicit KeptField(Device& d);
  ~KeptField();
  KeptField(const KeptField&) = delete;
  KeptField& operator=(const KeptField&) = delete;

  // WriteField(app, x, y, text), unless the field shows that text already.
  void write(App& app, int32_t x, int32_t y, const std::string& text);
  long drawn() const { return drawn_; }

 private:
  // What the write's pixels depend on besides the text and its place.
  struct Look {
    Viewport viewport;
    Rgb backColor = 0;
    std::string fontFace;
    int16_t textDirection = 0, charSize = 0, justifyH = 0, justifyV = 0;
    int32_t width = 0, height = 0;
    bool operator==(const Look&) const = default;
  };
  static Look LookOf(Device& d);

  Device& d_;
  PaintWatch watch_;  // painted until the first write, so that one is always drawn
  bool watched_ = false;
  int32_t x_ = 0, y_ = 0;
  std::string text_;
  Look look_;
  long drawn_ = 0;
};

}  // namespace tavo
