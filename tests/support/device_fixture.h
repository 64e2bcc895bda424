// A screen device of the given size on the scripted host, right after InitScreen.
#pragma once

#include <gtest/gtest.h>

#include "device/screen_device.h"
#include "support/scripted_host.h"

namespace tavo {

template <int Width, int Height>
class DeviceFixture : public ::testing::Test {
 protected:
  ScriptedHost host{Width, Height};
  Device d;
  void SetUp() override {
    AttachDevice(d, host);
    InitScreen(d);
  }
  Rgb Px(int x, int y) { return GetPixel(d, x, y); }
};

}  // namespace tavo
