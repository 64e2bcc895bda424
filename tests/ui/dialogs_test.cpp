/*
 * Drives the dialog functions with scripted mouse and key events and checks return values, shell
 * state and screen pixels. The dialogs block until they get an answer, so a test queues its events
 * on the host first and then makes the call, which works through them. Where whole pictures are
 * compared, the other one is taken beforehand or drawn afresh in the same test, so no stored
 * images are needed.
 */
#include "ui/dialogs.h"

#include <functional>

#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

using DialogsTest = ShellFixture;

TEST_F(DialogsTest, InfoBoxWaitsForAClickAndLeavesTheBoxOnScreen) {
  int32_t c = maxX() / 2;
  QImage before = screen();
  host.idle(300).click(700, 500);
  InfoBox(*app, " Kein Glied gew\xE4hlt! ");
  EXPECT_TRUE(host.scriptDone());
  QImage after = screen();
  EXPECT_NE(after, before);
  EXPECT_EQ(after.pixel(c - 120, 50) & 0xFFFFFF, 0x000000u);  // black outline
  EXPECT_EQ(after.pixel(c - 100, 160) & 0xFFFFFF, 0xFFFFFFu);
}

// Each box clears its area: what lay under it (a grid line, an earlier message) does not show.
TEST_F(DialogsTest, InfoBoxClearsItsArea) {
  const int32_t c = maxX() / 2;
  const QRect box(c - 120, 50, 240, 120);  // the far corner is outside, as for every rectangle
  // Draws one box and returns just its area. The pointer is hidden for the copy because its pixels
  // could otherwise count as a difference, and it is shown again for the next box.
  auto show = [&](const std::string& message) {
    host.idle(50).click(700, 500);
    InfoBox(*app, message);
    HidePointer(*app);
    const QImage shot = screen().copy(box);
    ShowPointer(*app, app->mouse.x, app->mouse.y);
    return shot;
  };
  ClearScreen(app->dev);
  const QImage alone = show("; Kein AD-Wandler gefunden ! ;");
  struct Case {
    const char* name;
    std::function<void()> before;
  } cases[] = {
      {"a grid line", [&] { DrawLine(app->dev, 0, 110, maxX(), 110); }},
      {"an earlier message", [&] { show("; AD_Wandler antwortet nicht! Abbruch! ;"); }},
      {"a solid fill", [&] {
         SetFillStyle(app->dev, 1, 4);
         FillBar(app->dev, 0, 0, maxX(), 300);
         SetFillStyle(app->dev, 0, 15);
       }},
  };
  for (const Case& k : cases) {
    ClearScreen(app->dev);
    k.before();
    EXPECT_TRUE(show("; Kein AD-Wandler gefunden ! ;") == alone) << k.name;
  }
}

TEST_F(DialogsTest, InfoBoxWithoutAClickFailsInsteadOfWaitingForever) {
  // No events are queued, so the host throws once the limit is reached, and the exception ends the
  // waiting loop.
  host.setExhaustionLimit(1000);
  EXPECT_THROW(InfoBox(*app, "x"), ScriptExhausted);
}

TEST_F(DialogsTest, InfoBoxKeepsTextSettingsAndColours) {
  // These settings belong to the device and are shared by all drawing on it, so a box that left
  // them changed would alter the caller's next text or line.
  SetTextJustify(app->dev, 1, 1);
  SetTextStyle(app->dev, 2, 0, 14);
  app->shell.drawColorIndex = 4;
  SetDrawColor(app->dev, 4);
  host.click(10, 300);
  InfoBox(*app, "a;b");
  TextSettings t = GetTextSettings(app->dev);
  EXPECT_EQ(t.font, 2);
  EXPECT_EQ(t.size, 14);
  EXPECT_EQ(t.horizontal, 1);
  EXPECT_EQ(t.vertical, 1);
  EXPECT_EQ(GetDrawColor(app->dev), 4);
}

struct Answer {
  const char* name;
  std::function<void(ScriptedHost&)> script;
  bool yes;
};

TEST_F(DialogsTest, YesNoBoxAnswers) {
  // Space and the left button mean yes, but Enter means no. In the last row x is no answer, so the
  // box must keep waiting until n arrives.
  const Answer answers[] = {
      {"left click", [](ScriptedHost& h) { h.click(600, 600); }, true},
      {"right click", [](ScriptedHost& h) { h.rightClick(600, 600); }, false},
      {"space", [](ScriptedHost& h) { h.typeChar(' '); }, true},
      {"Enter", [](ScriptedHost& h) { h.typeChar('\r'); }, false},
      {"J", [](ScriptedHost& h) { h.typeChar('J'); }, true},
      {"j", [](ScriptedHost& h) { h.typeChar('j'); }, true},
      {"N", [](ScriptedHost& h) { h.typeChar('N'); }, false},
      {"x then n", [](ScriptedHost& h) { h.typeChar('x').typeChar('n'); }, false},
  };
  QImage before = screen();
  for (const Answer& a : answers) {
    a.script(host);
    EXPECT_EQ(YesNoBox(*app, "tAVo verlassen "), a.yes) << a.name;
    EXPECT_EQ(screen(), before) << a.name << ": the box is taken away again";
  }
}

TEST_F(DialogsTest, YesNoBoxShowsTheQuestionInReverseVideo) {
  int32_t c = maxX() / 2;
  QImage shown;
  // The box is gone when the call returns, so a step of the script takes the picture while the box
  // still waits for the click. copy() makes it independent of the surface, which is drawn on again
  // afterwards.
  host.idle(100).call([&] { shown = host.surface().copy(); }).click(600, 600);
  YesNoBox(*app, "tAVo verlassen ");
  EXPECT_EQ(shown.pixel(c, 60) & 0xFFFFFF, 0x000000u);  // black background inside the box
  // One white pixel among the 220 by 20 is enough, since the exact shape of the letters depends on
  // the font.
  bool whiteText = false;
  for (int x = c - 110; x < c + 110 && !whiteText; ++x)
    for (int y = 70; y < 90; ++y) whiteText |= (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_TRUE(whiteText);
}

struct EditCase {
  const char* name;
  char kind;
  int length;
  const char* initial;
  std::function<void(ScriptedHost&)> keys;
  const char* result;
};

TEST_F(DialogsTest, InputLineEditing) {
  // The cursor starts at position 1 and typing inserts. End on "abc" puts it on position 3, so x
  // pushes c out and gives "abx"; two steps right on "abcd" also reach position 3, and backspace
  // there removes b, giving "acd ". Results are padded with blanks to the full length.
  const EditCase cases[] = {
      {"integer ignores letters and point", 'I', 5, "", [](ScriptedHost& h) { h.type("1a.2\r"); }, "12   "},
      {"real takes 1.5E2", 'R', 6, "", [](ScriptedHost& h) { h.type("1.5E2\r"); }, "1.5E2 "},
      {"real takes -3e1, not x", 'R', 6, "", [](ScriptedHost& h) { h.type("-3xe1\r"); }, "-3e1  "},
      {"string takes anything", 'S', 4, "", [](ScriptedHost& h) { h.type("a b!\r"); }, "a b!"},
      {"insert at the end of a full line", 'S', 3, "abc",
       [](ScriptedHost& h) { h.key(HostKey::End).type("x\r"); }, "abx"},
      {"insert shifts and the last falls off", 'S', 3, "abc", [](ScriptedHost& h) { h.type("x\r"); }, "xab"},
      {"backspace at position 1 does nothing", 'S', 3, "abc",
       [](ScriptedHost& h) { h.typeChar('\b').typeChar('\r'); }, "abc"},
      {"delete at position 1 shifts left", 'S', 3, "abc",
       [](ScriptedHost& h) { h.key(HostKey::Delete).typeChar('\r'); }, "bc "},
      {"backspace after moving right", 'S', 4, "abcd",
       [](ScriptedHost& h) { h.key(HostKey::Right).key(HostKey::Right).typeChar('\b').typeChar('\r'); }, "acd "},
      {"home and left stop at 1", 'S', 3, "abc",
       [](ScriptedHost& h) { h.key(HostKey::Right).key(HostKey::Home).key(HostKey::Left).type("z\r"); }, "zab"},
      {"initial text is padded", 'S', 5, "ab", [](ScriptedHost& h) { h.typeChar('\r'); }, "ab   "},
  };
  for (const EditCase& c : cases) {
    c.keys(host);
    std::string r = InputLine(*app, 200, 300, c.length, c.kind, c.initial);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(app->shell.InputResult, c.result) << c.name;
    ClearViewPort(app->dev);
  }
}

TEST_F(DialogsTest, InputLineLeavesNoOldCharactersVisible) {
  // Four wide letters give way to one narrow one, so that anything the field fails to erase stands
  // out beside it. The result must equal a freshly drawn "i" with five blanks, six characters as
  // the length asks.
  host.type("WWWW").key(HostKey::Home);
  for (int i = 0; i < 4; ++i) host.key(HostKey::Delete);
  host.type("i\r");
  InputLine(*app, 200, 300, 6, 'S', "");
  QImage edited = screen().copy(150, 250, 300, 70);

  ClearViewPort(app->dev);
  OutTextXY(app->dev, 200, 300, "i     ");
  QImage fresh = screen().copy(150, 250, 300, 70);
  EXPECT_EQ(edited, fresh);
}

TEST_F(DialogsTest, InputLineEndsAfterACloseRequest) {
  host.type("12").closeBox();
  EXPECT_EQ(InputLine(*app, 200, 300, 4, 'I', ""), "12  ");
}

TEST_F(DialogsTest, WaitClickTakesEitherButton) {
  host.move(300, 300).idle(10).rightClick(300, 300);
  WaitClick(*app);
  EXPECT_EQ(app->mouse.button, ButtonRight);
}

TEST_F(DialogsTest, ClearBoxClearsOnlyItsRectangleAndKeepsTheViewport) {
  SetFillStyle(app->dev, 1, 4);
  FillBar(app->dev, 0, 0, 400, 400);
  // The viewport's origin is moved to show that ClearBox takes screen coordinates: with the offset
  // added, pixel (100, 100) would keep colour 4. The right and lower edges are excluded, so 199
  // and 149 are the last cleared.
  SetViewPort(app->dev, 10, 20, 900, 700, false);
  ClearBox(*app, 100, 100, 200, 150);
  Viewport v = GetViewSettings(app->dev);
  EXPECT_EQ(v.x1, 10);
  EXPECT_EQ(v.y2, 700);
  QImage s = screen();
  EXPECT_EQ(s.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(s.pixel(199, 149) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(s.pixel(200, 150) & 0xFFFFFF, ColorOf(4));
  EXPECT_EQ(s.pixel(99, 100) & 0xFFFFFF, ColorOf(4));
}

TEST_F(DialogsTest, WriteFieldReplacesTheOldText) {
  SetTextJustify(app->dev, 0, 2);
  WriteField(*app, 300, 200, "88888");
  WriteField(*app, 300, 200, "12345");
  QImage written = screen().copy(290, 190, 200, 60);
  ClearViewPort(app->dev);
  OutTextXY(app->dev, 300, 200, "12345");
  EXPECT_EQ(written, screen().copy(290, 190, 200, 60));
}

}  // namespace
}  // namespace tavo
