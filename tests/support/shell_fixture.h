// A program on the scripted host, set up as the main procedure leaves it before the main loop.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "device/screen_device.h"
#include "shell/app_context.h"
#include "shell/initialise.h"
#include "support/scripted_host.h"

namespace tavo {

struct ShellFixture : ::testing::Test {
  ScriptedHost host{1024, 768};
  std::unique_ptr<App> app = std::make_unique<App>();

  void SetUp() override {
    AttachDevice(app->dev, host);
    host.attachInput(&app->dev.input);
    InitScreen(app->dev);
    Initialise(*app);
    app->shell.drawColorIndex = 0;
    app->shell.backColorIndex = 15;
    SetDrawColor(app->dev, 0);
    SetBackColor(app->dev, 15);
    ClearViewPort(app->dev);
  }
  int32_t maxX() { return MaxX(app->dev); }
  int32_t maxY() { return MaxY(app->dev); }
  QImage screen() { return host.surface().copy(); }
};

}  // namespace tavo
