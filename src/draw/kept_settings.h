// The device's view, line and text settings kept for the length of a scope: a drawing or a command
// changes them freely, and the scope's end puts back what it found.
#pragma once

#include "device/screen_device.h"

namespace tavo {

class KeptSettings {
 public:
  enum Parts : unsigned { View = 1, Line = 2, Text = 4, All = View | Line | Text };

  explicit KeptSettings(Device& d, unsigned parts = All);
  ~KeptSettings();
  KeptSettings(const KeptSettings&) = delete;
  KeptSettings& operator=(const KeptSettings&) = delete;

 private:
  Device& d_;
  unsigned parts_;
  Viewport view_;
  TextSettings text_;
  int style_ = 0, pattern_ = 0, thickness_ = 1;
};

}  // namespace tavo
