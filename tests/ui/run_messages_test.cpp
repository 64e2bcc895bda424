// The time simulation's messages and questions in the window.
#include "ui/run_messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "device/screen_device.h"
#include "simulation/simulation_driver.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

void WriteExternalFile(const std::string& path, long double a, long double b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  unsigned char rec[32] = {};
  std::memcpy(rec, &a, 10);
  std::memcpy(rec + 16, &b, 10);
  std::fwrite(rec, 1, 32, f);
  std::fclose(f);
}

TEST(WindowRun, ExternalFileNameIsAskedInTheNameBox) {
  // The name is typed in front of the preset ".dta"; the file is looked up in the working folder.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  TestFolder folder("tavo_ext_cwd");
  ASSERT_EQ(chdir(folder.path.c_str()), 0);
  WriteExternalFile("sx.dta", 0.0L, 3.0L);
  ScriptedHost host;
  auto app = std::make_unique<App>();
  AttachDevice(app->dev, host);
  InitScreen(app->dev);
  ResetDiagram(app->diagram);
  Element(app->diagram, 1, 1) = ElementCell{KindPNoGuard, 1.0};
  Signal(app->diagram, 1, 1).kind = SignalExternal;
  // One key slot: let the editor read each key before the next one comes.
  for (char c : std::string("sx\r")) host.idle(100).typeChar(c);
  WindowRun run(*app);
  EXPECT_EQ(BeginRun(run.ctx), RunStart::Ready);
  EXPECT_EQ(app->sim.externalFileName, "sx.dta");
  EXPECT_EQ(app->sim.externalStore[1], 3.0L);
  FinishRun(run.ctx);
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
}  // namespace tavo
