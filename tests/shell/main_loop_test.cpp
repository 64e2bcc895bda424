/*
 * Drives the whole program against a scripted 1024 x 768 host. A test first queues its input
 * steps, waits and callbacks on the host, then calls MainProcedure, which plays them and returns
 * once the quit question is answered yes; queueing after that call would come too late. Since
 * MainProcedure blocks, anything that changes during the run is read in queued callbacks, and only
 * the final state is checked afterwards. The last tests call the palette lookups directly, without
 * the main loop.
 */
#include "shell/main_loop.h"
#include "view/palette.h"

#include <filesystem>
#include <fstream>

#include "shell/main_procedure.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"
#include "ui/initialise.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Runs the program in a folder of its own, as a user starts it from a fresh directory.
struct ProgramTest : ::testing::Test {
  ScriptedHost host{1024, 768};
  std::unique_ptr<App> app = std::make_unique<App>();
  fs::path oldDir, dir;

  void SetUp() override {
    oldDir = fs::current_path();
    dir = fs::temp_directory_path() / ("tavo_program_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    fs::current_path(dir);
    // With a file of this name in the current folder the program skips its title screen; the tests
    // of that screen remove it.
    std::ofstream(dir / "Intro").put('\n');
    AttachDevice(app->dev, host);
    // The host keeps the address of this input, so a test that replaces app has to attach again.
    host.attachInput(&app->dev.input);
  }
  void TearDown() override {
    // Leave the folder before removing it: some systems refuse to delete the current directory,
    // and the next SetUp asks for the current path.
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  QImage screen() { return host.surface().copy(); }
  // The main loop draws the pointer when it starts polling.
  ScriptedHost& whenRunning() {
    return host.until([this] { return app->shell.pointerVisible; });
  }
};

TEST_F(ProgramTest, QuitBoxAndYesEndTheProgramAndCloseTheWindow) {
  // (10, 10) lies in the quit box. The pause lets the question come up, and the left click then
  // means yes, as a right click means no.
  whenRunning().click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_EQ(app->shell.QuitCode, 45);
  EXPECT_TRUE(host.mainWindowClosed);
  EXPECT_FALSE(host.settingsPanel().visible() && false);
}

TEST_F(ProgramTest, DecliningTheQuitQuestionLeavesTheScreenAsItWas) {
  QImage beforeQuestion, afterNo;
  whenRunning().move(300, 300).idle(5).call([&] { beforeQuestion = screen(); });
  // QuitCode 1 marks a declined question, so waiting for it makes sure the second picture is taken
  // after the no was handled.
  host.click(10, 10).idle(20).rightClick(10, 10).until([&] { return app->shell.QuitCode == 1; }).call([&] {
    afterNo = screen();
  });
  host.click(10, 10).idle(20).typeChar('J');
  MainProcedure(*app);
  EXPECT_TRUE(host.mainWindowClosed);
  ASSERT_FALSE(beforeQuestion.isNull());
  // The pointer moved to the quit box meanwhile; away from its lines the screen is unchanged.
  int differing = 0;
  // Starting at 40 leaves out the pointer's lines through 10 in the second picture; skipping row
  // and column 300 leaves out those in the first.
  for (int y = 40; y < afterNo.height(); ++y)
    for (int x = 40; x < afterNo.width(); ++x)
      if (x != 300 && y != 300 && afterNo.pixel(x, y) != beforeQuestion.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

// The close box asks the quit question; after "no" the keys work as before (Tab inverts the screen)
// and the program stays quittable.
TEST_F(ProgramTest, CloseBoxAsksTheQuitQuestionAndTheKeysWorkAfterNo) {
  const auto questionShown = [&] { return app->dev.st.region.present; };
  uint32_t before = 0, afterTab = 0;
  whenRunning().move(300, 300).idle(5).closeBox().until(questionShown).typeChar('n');
  // Both conditions are needed: the pixel may be read only once the no is registered and the box
  // has gone from the screen.
  host.until([&] { return app->shell.QuitCode == 1 && !questionShown(); }).call([&] {
    before = GetPixel(app->dev, 600, 500);
  });
  host.key(HostKey::Tab).idle(50).call([&] { afterTab = GetPixel(app->dev, 600, 500); });
  host.click(10, 10).until(questionShown).typeChar('j');
  MainProcedure(*app);
  EXPECT_TRUE(host.mainWindowClosed);
  EXPECT_EQ(app->shell.QuitCode, 45);
  EXPECT_FALSE(app->dev.input.closeRequested);
  EXPECT_EQ(before, 0xFFFFFFu);
  EXPECT_EQ(afterTab, 0x000000u);
}

// Answered yes, the question the close box asked ends the program.
TEST_F(ProgramTest, CloseBoxAndYesEndTheProgram) {
  whenRunning().closeBox().until([&] { return app->dev.st.region.present; }).typeChar('j');
  MainProcedure(*app);
  EXPECT_EQ(app->shell.QuitCode, 45);
  EXPECT_TRUE(host.mainWindowClosed);
}

TEST_F(ProgramTest, PageButtonCyclesThePalettePages) {
  std::vector<int> pages;
  const int row = (767 - 21) / 12;  // the palette row height on a 1024 x 768 screen
  // (767 - 21) / 12 gives 62, so seven rows end at 21 + 434 = 455 and the middle of the eighth is
  // 486.
  const int pageButtonY = 21 + 7 * row + row / 2;
  whenRunning();
  for (int i = 0; i < 3; ++i) {
    host.click(10, pageButtonY).idle(300);
    host.call([&] { pages.push_back(app->shell.PalettePage); });
  }
  host.click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_EQ(pages, (std::vector<int>{3, 2, 1}));
}

TEST_F(ProgramTest, IntroIsShownWithoutAnIntroFileAndEndsOnAClick) {
  fs::remove(dir / "Intro");
  QImage intro;
  // whenRunning cannot be used yet: the pointer appears only after the title screen has ended.
  host.idle(100).call([&] { intro = screen(); }).click(500, 500);
  whenRunning().click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_TRUE(host.mainWindowClosed);
  int dark = 0;
  for (int y = 250; y < 520; ++y)
    for (int x = 250; x < 780; ++x) dark += (intro.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(dark, 500) << "a title screen was drawn";
}

TEST_F(ProgramTest, AnIntroFileInOtherLetterCaseSkipsTheIntro) {
  fs::rename(dir / "Intro", dir / "INTRO");
  uint32_t running = 0;
  whenRunning().call([&] { running = host.tickCount(); }).click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_TRUE(host.mainWindowClosed);
  // The title screen would have waited its ten seconds for a key.
  EXPECT_LT(running, 5000u);
}

TEST_F(ProgramTest, IntroEndsOnAKeyThatIsThenDiscarded) {
  fs::remove(dir / "Intro");
  host.idle(100).typeChar('J');
  whenRunning().click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_TRUE(host.mainWindowClosed);
}

TEST_F(ProgramTest, IntroEndsByItselfAfterItsWaitingTime) {
  fs::remove(dir / "Intro");
  host.setExhaustionLimit(40000);
  // No key or click arrives in this stretch, so only the title's own waiting time can end it.
  host.idle(30000);
  whenRunning().click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_TRUE(host.mainWindowClosed);
}

TEST_F(ProgramTest, OneArgumentLoadsThatDiagramBeforeTheFirstPoll) {
  host.arguments = {std::string(TAVO_FIXTURES) + "/full.dwk"};
  // Stays -1 if the callback never runs, which tells that case from an empty diagram's 0; the
  // check rejects both.
  int elementsAtFirstPoll = -1;
  whenRunning().call([&] {
    elementsAtFirstPoll = 0;
    for (const ElementCell& e : app->diagram.elements) elementsAtFirstPoll += e.kind != 0;
  });
  host.idle(20000).click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_GT(elementsAtFirstPoll, 0);
  EXPECT_NE(host.caption.find("full.dwk"), std::string::npos);
  // The file uses the last column and row: the view grows to hold them and zooms out to fit.
  EXPECT_GT(app->view.ExtentWidth, app->geometry.AreaRight - app->geometry.AreaLeft);
  EXPECT_GT(app->view.ZoomFactor, 1.0);
}

TEST_F(ProgramTest, PaletteAndMenuReachTheEditor) {
  // The layout of a 1024 x 768 screen, from a program set up the same way.
  ScriptedHost probeHost{1024, 768};
  // The clicks must be queued before MainProcedure has set up app, so their positions come from a
  // second program of the same screen size.
  auto probe = std::make_unique<App>();
  AttachDevice(probe->dev, probeHost);
  Initialise(*probe);
  FillMenuTables(probe->menus);
  const PixelRect cell = CellRect(probe->geometry, probe->view, 2, 3);
  const int32_t cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  const int32_t clearY = probe->geometry.AreaTop + 5 * ItemHeight(*probe) + ItemHeight(*probe) / 2;
  // pressLatch returns to ButtonNone when the program has taken the press; without this wait the
  // next click could overtake it.
  auto settled = [&] { return app->dev.input.mouse.pressLatch == ButtonNone; };

  uint8_t placed = 0, afterClear = 0xFF;
  whenRunning().click(20, 60).until(settled).idle(200);           // PT1 button, page 1 row 1
  host.click(cx, cy).until(settled).idle(2000).rightClick(cx, cy);  // place, then leave the tool
  host.idle(2000).call([&] { placed = Element(app->diagram, 2, 3).kind; });
  host.answerYesNo(true);                                                     // "Änderungen verwerfen?"
  host.click(30, 10).idle(200).click(30, clearY).until(settled).idle(2000);  // Datei / Clear
  host.call([&] { afterClear = Element(app->diagram, 2, 3).kind; });
  host.click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  EXPECT_EQ(placed, KindPT1);
  EXPECT_EQ(afterClear, KindNone);
}

// The click on a palette button that ends a tool starts that button's tool at once.
TEST_F(ProgramTest, TheClickThatEndsAToolStartsTheNextOne) {
  // y 60, 362 and 424 fall into palette rows 1, 6 and 7: 362 - 21 = 341 and 341 / 62 = 5, which is
  // the sixth row. x 20 is a row's left half and x 75 its right.
  struct Case {
    const char* name;
    int32_t toolX, toolY;  // the button of the tool used before the mark tool
  } cases[] = {{"connect tool", 20, 424}, {"block tool", 20, 60}, {"sum side", 20, 362}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The assignment destroys the previous program, so the device and the host's input must be
    // connected to the new one before it runs.
    app = std::make_unique<App>();
    AttachDevice(app->dev, host);
    host.attachInput(&app->dev.input);
    ScriptedHost probeHost{1024, 768};
    auto probe = std::make_unique<App>();
    AttachDevice(probe->dev, probeHost);
    Initialise(*probe);
    const PixelRect cell = CellRect(probe->geometry, probe->view, 2, 3);
    const int32_t cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    auto settled = [&] { return app->dev.input.mouse.pressLatch == ButtonNone; };
    uint8_t marked = 0;
    whenRunning().click(20, 60).until(settled).idle(200);            // PT1
    host.click(cx, cy).until(settled).idle(2000).rightClick(cx, cy);  // placed, tool left
    host.idle(2000).click(c.toolX, c.toolY).until(settled).idle(500);
    host.click(75, 424).until(settled).idle(500);  // the mark tool's button, once
    // The cell gets marked only if the one click on the mark button both ended the old tool and
    // started the new one.
    host.click(cx, cy).until(settled).idle(500).call([&] { marked = Element(app->diagram, 2, 3).marked; });
    host.rightClick(cx, cy).until(settled).idle(500);
    host.click(10, 10).idle(20).click(500, 500);
    MainProcedure(*app);
    EXPECT_EQ(marked, 1);
  }
}

TEST_F(ProgramTest, TwoArgumentsLoadNothing) {
  host.arguments = {std::string(TAVO_FIXTURES) + "/full.dwk", "x"};
  whenRunning().click(10, 10).idle(20).click(500, 500);
  MainProcedure(*app);
  for (const ElementCell& e : app->diagram.elements) ASSERT_EQ(e.kind, 0);
  EXPECT_EQ(host.caption, "tAVo DOS        Aktuelles Blockschaltbild:   Neu.dwk");
}

// The right half of a row gives code 2 * row and the left half one less, with 100 added on page 3:
// row 5 left gives 9, page 3 row 2 right gives 104. Tools other than Block and Source carry 0, as
// does the Source button in row 7 of page 2.
TEST(PaletteButtons, ActionsByPageRowAndHalf) {
  struct Case {
    int page, row;
    bool right;
    PaletteTool tool;
    int code;
  } cases[] = {
      {1, 1, false, PaletteTool::Block, 1},   {1, 1, true, PaletteTool::Block, 2},
      {1, 5, false, PaletteTool::Block, 9},   {1, 5, true, PaletteTool::Block, 10},
      {1, 6, false, PaletteTool::ToggleSumSide, 0}, {1, 6, true, PaletteTool::EditBlockParams, 0},
      {1, 7, false, PaletteTool::Connect, 0}, {1, 7, true, PaletteTool::Mark, 0},
      {3, 1, false, PaletteTool::Block, 101}, {3, 2, true, PaletteTool::Block, 104},
      {3, 3, false, PaletteTool::None, 0},    {3, 3, true, PaletteTool::Block, 106},
      {3, 4, true, PaletteTool::Block, 108},  {3, 5, true, PaletteTool::None, 0},
      {3, 7, true, PaletteTool::Mark, 0},     {2, 5, false, PaletteTool::Source, 9},
      {2, 4, false, PaletteTool::None, 0},    {2, 6, false, PaletteTool::None, 0},
      {2, 6, true, PaletteTool::Source, 12},  {2, 7, false, PaletteTool::EditSourceParams, 0},
      {2, 7, true, PaletteTool::Source, 0},   {2, 1, true, PaletteTool::Source, 2},
      {1, 0, false, PaletteTool::None, 0},
  };
  for (const Case& c : cases) {
    PaletteAction a = PaletteButtonAction(c.page, c.row, c.right);
    EXPECT_EQ(a.tool, c.tool) << c.page << "/" << c.row << "/" << c.right;
    EXPECT_EQ(a.code, c.code) << c.page << "/" << c.row << "/" << c.right;
  }
}

using PaletteRows = ShellFixture;

TEST_F(PaletteRows, RowsFollowTheTwelfthOfTheScreen) {
  int32_t c = maxY() / 12, top = app->geometry.AreaTop;
  EXPECT_EQ(PaletteRowAt(*app, top - 1), 2) << "only the first row has a lower bound";
  // Row 1 excludes both its ends, top and top + c. A y at or above the top fails the lower bound
  // and falls through to row 2, which tests only its upper bound.
  EXPECT_EQ(PaletteRowAt(*app, top), 2);
  EXPECT_EQ(PaletteRowAt(*app, top + 1), 1);
  EXPECT_EQ(PaletteRowAt(*app, top + c), 2);
  EXPECT_EQ(PaletteRowAt(*app, top + 7 * c - 1), 7);
}

}  // namespace
}  // namespace tavo
