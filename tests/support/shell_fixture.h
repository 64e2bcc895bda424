// A program on the scripted host, set up as the main procedure sets it up.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/initialise.h"
#include "view/main_frame.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"
#include "support/scripted_host.h"

namespace tavo {

// Sets the program up on host as the main procedure does before it draws the main screen.
inline void StartProgram(App& app, ScriptedHost& host) {
  AttachDevice(app.dev, host);
  host.attachInput(&app.dev.input);
  InitScreen(app.dev);
  Initialise(app);
  app.shell.drawColorIndex = 0;
  app.shell.backColorIndex = 15;
  SetDrawColor(app.dev, 0);
  SetBackColor(app.dev, 15);
  ClearViewPort(app.dev);
}

// The main screen as the main procedure leaves it when the main loop starts.
inline void ShowMainScreen(App& app) {
  FillMenuTables(app.menus);
  app.shell.PalettePage = 1;
  DrawWholeScreen(app);
  app.view.pointerStaysDuringRedraw = false;
}

struct ShellFixture : ::testing::Test {
  ScriptedHost host{1024, 768};
  std::unique_ptr<App> app = std::make_unique<App>();

  void SetUp() override { StartProgram(*app, host); }
  int32_t maxX() { return MaxX(app->dev); }
  int32_t maxY() { return MaxY(app->dev); }
  QImage screen() { return host.surface().copy(); }
};

}  // namespace tavo
