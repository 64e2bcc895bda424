/*
 * Feeds raw key, character and mouse events into an InputState and checks what KeyPressed, ReadKey
 * and the mouse fields then report. A keystroke becomes readable when the last held key goes up,
 * not when it is pressed, so the count in heldKeys has to return to zero or later keys would be
 * blocked. A character comes out of ReadKey as one value, an extended key as 0 followed by its
 * code. The scripted host matters where ReadKey has to wait, because it then supplies the event.
 */
#include "device/input_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_host.h"

namespace tavo {
namespace {

struct KeyFixture : ::testing::Test {
  ScriptedHost host;
  InputState in;
  // The host works on the same state the tests read, so a character typed by its script reaches a
  // waiting ReadKey.
  void SetUp() override { host.attachInput(&in); }
  void press(uint8_t k) { HandleKeyPressed(in, k); }
  void release(uint8_t k) { HandleKeyReleased(in, k); }
  // The character comes between press and release, because the release is what delivers it. A ch
  // of 0 stands for a key that types no character.
  void stroke(uint8_t k, uint8_t ch = 0) {
    press(k);
    if (ch) HandleCharTyped(in, ch);
    release(k);
  }
};

TEST_F(KeyFixture, HeldLetterWithAutoRepeatDeliversOneLetter) {
  // Auto-repeat sends many presses but a single release. Counting each press would leave heldKeys
  // at 29 and the letter would not be delivered.
  for (int i = 0; i < 30; ++i) {
    press('X');
    HandleCharTyped(in, 'x');
  }
  release('X');
  ASSERT_TRUE(KeyPressed(in));
  EXPECT_EQ(ReadKey(in, host), 'x');
  EXPECT_FALSE(KeyPressed(in));
  EXPECT_EQ(in.keys.heldKeys, 0);
}

struct ExtendedCase {
  bool ctrl;
  uint8_t key;
  int second;  // -1: nothing delivered
};

TEST_F(KeyFixture, ExtendedKeysDeliverZeroThenTheirCode) {
  // Ctrl changes the code or suppresses the key: Ctrl with PageUp delivers nothing.
  const ExtendedCase cases[] = {
      {false, HostKey::Left, 75}, {false, HostKey::End, 79},   {false, HostKey::F10, 68},
      {false, HostKey::F1, 59},   {true, HostKey::Right, 116}, {true, HostKey::Up, 141},
      {true, HostKey::PageUp, -1}, {true, HostKey::Down, 145}, {false, HostKey::Delete, 83},
  };
  for (const auto& c : cases) {
    in = InputState{};
    if (c.ctrl) {
      press(HostKey::Ctrl);
      press(c.key);
      release(c.key);
      release(HostKey::Ctrl);
    } else {
      stroke(c.key);
    }
    if (c.second < 0) {
      EXPECT_FALSE(KeyPressed(in)) << int(c.key);
      continue;
    }
    ASSERT_TRUE(KeyPressed(in)) << int(c.key);
    EXPECT_EQ(ReadKey(in, host), 0);
    // After the leading 0 the second half is still waiting, so KeyPressed stays true until the
    // code itself has been read.
    EXPECT_TRUE(KeyPressed(in));
    EXPECT_EQ(ReadKey(in, host), c.second) << int(c.key);
    EXPECT_FALSE(KeyPressed(in));
    // The Ctrl prefix must be used up, or it would change the code of the next key.
    EXPECT_FALSE(in.keys.ctrlPrefix);
  }
}

TEST_F(KeyFixture, CtrlPressedAndReleasedIsAPrefixForTheNextKey) {
  stroke(HostKey::Ctrl);
  EXPECT_FALSE(KeyPressed(in));  // a bare modifier delivers nothing
  stroke(HostKey::Left);
  EXPECT_EQ(ReadKey(in, host), 0);
  // Left alone gives 75; 115 is its code with Ctrl, although Ctrl was already up when Left was
  // pressed.
  EXPECT_EQ(ReadKey(in, host), 115);
}

// Keys pressed while the program had the focus whose releases went to another widget: once the
// focus moved, the next keystroke on the surface is delivered as it is, unprefixed.
TEST_F(KeyFixture, KeysHeldWhenTheFocusMovedDoNotBlockOrPrefixTheNextKey) {
  struct Case {
    const char* name;
    std::vector<uint8_t> held;
    uint8_t typed = 0;  // a character that arrived with the last press
  } const cases[] = {
      {"Ctrl", {HostKey::Ctrl}},
      {"Ctrl and A", {HostKey::Ctrl, 'A'}, 1},
      {"Shift and Home", {HostKey::Shift, HostKey::Home}},
      {"Alt", {HostKey::Alt}},
      {"AltGr", {HostKey::Ctrl, HostKey::Alt}},
      {"Enter", {HostKey::Enter}, 13},
  };
  for (const Case& c : cases) {
    in = InputState{};
    for (uint8_t k : c.held) press(k);
    if (c.typed) HandleCharTyped(in, c.typed);
    // Besides clearing the count and the prefix, this drops a character that was typed but not yet
    // delivered, such as the 13 of the held Enter.
    ReleaseHeldKeys(in);
    EXPECT_FALSE(KeyPressed(in)) << c.name;
    stroke(HostKey::Left);
    ASSERT_TRUE(KeyPressed(in)) << c.name;
    EXPECT_EQ(ReadKey(in, host), 0) << c.name;
    EXPECT_EQ(ReadKey(in, host), 75) << c.name;
    // A second, ordinary keystroke shows that nothing is left over that would only take effect one
    // key later.
    stroke('J', 'j');
    EXPECT_EQ(ReadKey(in, host), 'j') << c.name;
    EXPECT_EQ(in.keys.heldKeys, 0) << c.name;
  }
}

// A key delivered before the focus moved is still read.
TEST_F(KeyFixture, ReleasingHeldKeysKeepsADeliveredKey) {
  // This stroke is complete, so its letter is already delivered when the held Ctrl is dropped.
  stroke('A', 'a');
  press(HostKey::Ctrl);
  ReleaseHeldKeys(in);
  ASSERT_TRUE(KeyPressed(in));
  EXPECT_EQ(ReadKey(in, host), 'a');
}

TEST_F(KeyFixture, LaterKeyOverwritesUnreadOneAndOverlapDeliversLastCharacter) {
  stroke('A', 'a');
  stroke('B', 'b');
  EXPECT_EQ(ReadKey(in, host), 'b');
  EXPECT_FALSE(KeyPressed(in));

  // The two keys overlap. The second character replaces the first while both are down, and the
  // delivery waits for the last release.
  press('A');
  HandleCharTyped(in, 'a');
  press('B');
  HandleCharTyped(in, 'b');
  release('A');
  EXPECT_FALSE(KeyPressed(in));  // still one key held
  release('B');
  EXPECT_EQ(ReadKey(in, host), 'b');
  EXPECT_EQ(in.keys.heldKeys, 0);
}

TEST_F(KeyFixture, ShiftLetterDeliversWhenBothKeysAreUp) {
  press(HostKey::Shift);
  press('A');
  HandleCharTyped(in, 'A');
  release('A');
  EXPECT_FALSE(KeyPressed(in));
  release(HostKey::Shift);
  EXPECT_EQ(ReadKey(in, host), 'A');
}

TEST_F(KeyFixture, TabDeliversNineEvenWhenOnlyItsReleaseArrives) {
  // The release has no press before it, so the count must stop at 0 and not go to -1.
  release(HostKey::Tab);
  EXPECT_EQ(ReadKey(in, host), 9);
  EXPECT_EQ(in.keys.heldKeys, 0);
}

TEST_F(KeyFixture, AltGrCharacterIsDeliveredAndCountsReturnToZero) {
  // AltGr arrives as Ctrl then Alt.
  press(HostKey::Ctrl);
  press(HostKey::Alt);
  press('Q');
  HandleCharTyped(in, '@');
  release('Q');
  // Ctrl goes up while Alt is still held, and the '@' must still come out as a plain character
  // without a leading 0.
  release(HostKey::Ctrl);
  release(HostKey::Alt);
  EXPECT_EQ(in.keys.heldKeys, 0);
  ASSERT_TRUE(KeyPressed(in));
  EXPECT_EQ(ReadKey(in, host), '@');
}

TEST_F(KeyFixture, ReadKeyReturnsZeroAtOnceAfterCloseRequest) {
  HandleCloseRequest(in);
  EXPECT_EQ(ReadKey(in, host), 0);
  EXPECT_EQ(ReadKey(in, host), 0);
  // ReadKey must not wait once closing is requested, so it never lets the host process events, and
  // repeated calls return just as quickly.
  EXPECT_EQ(host.processEventsCalls, 0);
}

TEST_F(KeyFixture, ReadKeyWaitsThroughTheScriptedHost) {
  // Nothing is readable when ReadKey is called, so it has to keep the host running until the
  // script types the letter.
  host.idle(5).typeChar('z');
  EXPECT_EQ(ReadKey(in, host), 'z');
}

TEST(MouseInput, ButtonStatesFollowTheEvents) {
  InputState in;
  HandleMouseEvent(in, MouseEventKind::LeftPressed, 10, 20);
  EXPECT_EQ(in.mouse.button, ButtonLeft);
  HandleMouseEvent(in, MouseEventKind::RightPressed, 11, 21);
  HandleMouseEvent(in, MouseEventKind::Moved, 30, 40);
  EXPECT_EQ(in.mouse.button, ButtonRight);  // right wins when both are held
  EXPECT_EQ(in.mouse.x, 30);
  HandleMouseEvent(in, MouseEventKind::RightReleased, 30, 40);
  // The left button is still down after the right one is released, and the next move shows it
  // again.
  HandleMouseEvent(in, MouseEventKind::Moved, 31, 41);
  EXPECT_EQ(in.mouse.button, ButtonLeft);
  HandleMouseEvent(in, MouseEventKind::LeftReleased, 31, 41);
  EXPECT_EQ(in.mouse.button, ButtonNone);
  HandleMouseEvent(in, MouseEventKind::Moved, -1, 5);
  EXPECT_EQ(in.mouse.x, 65535);  // taken as unsigned 16 bits
}

}  // namespace
}  // namespace tavo
