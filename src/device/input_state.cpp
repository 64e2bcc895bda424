/*
 * Turns window events into one readable key and one mouse reading. The press, character and
 * release handlers fill the key slot, which becomes ready when the last held key goes up with a
 * code recorded; ReadKey keeps polling the host, which drives these handlers, until then. Mouse
 * events keep the current button and a latch, through which TakeMouseButton still reports a click
 * that ended between two readings.
 */
#include "device/input_state.h"

#include "device/host.h"

namespace tavo {
namespace {

// Second codes of the extended keys: plain and with the Ctrl prefix (0 = none).
struct ExtendedCode {
  uint8_t hostKey, plain, ctrl;
};
constexpr ExtendedCode kExtended[] = {
    {HostKey::Home, 71, 119},  {HostKey::Up, 72, 141},    {HostKey::PageUp, 73, 0},
    {HostKey::Left, 75, 115},  {HostKey::Right, 77, 116}, {HostKey::End, 79, 117},
    {HostKey::Down, 80, 145},  {HostKey::PageDown, 81, 118}, {HostKey::Insert, 82, 0},
    {HostKey::Delete, 83, 0},
};

uint8_t TranslateExtended(uint8_t hostKey, bool ctrl) {
  // F3 gives 59 + 2 = 61; with Ctrl a function key has no code.
  if (hostKey >= HostKey::F1 && hostKey <= HostKey::F10) return ctrl ? 0 : uint8_t(59 + (hostKey - HostKey::F1));
  for (const auto& e : kExtended)
    if (e.hostKey == hostKey) return ctrl ? e.ctrl : e.plain;
  return 0;
}

void MarkRelease(MouseInput& m) {
  // The first release after a press fixes the click's place; later releases do not move it.
  if (m.pressLatch == ButtonNone || m.latchReleased) return;
  m.latchReleased = true;
  m.latchX = m.x;
  m.latchY = m.y;
}

}  // namespace

void HandleKeyPressed(InputState& in, uint8_t k) {
  KeySlot& s = in.keys;
  // Counting a repeat would raise heldKeys with no release to match, and the slot would not become
  // ready.
  if (k == s.lastPressedKey) return;  // auto-repeat
  if (k == HostKey::Alt) {
    if (s.lastPressedKey == HostKey::Ctrl) {
      // AltGr arrives as Ctrl, then Alt, and this Alt is not counted. With AltGr+Q the count is 2;
      // Q's release makes it 1, Ctrl's release adds one and takes one, and Alt's release reaches
      // 0.
      s.altGrHeld = true;
      return;
    }
    s.altHeld = true;
    s.heldKeys++;
    s.lastPressedKey = HostKey::Alt;
    return;
  }
  s.heldKeys++;
  if (k == HostKey::Ctrl && s.lastPressedKey != HostKey::Alt) s.ctrlPrefix = true;
  s.lastPressedKey = k;
}

void HandleCharTyped(InputState& in, uint8_t c) { in.keys.firstCode = c; }

void HandleKeyReleased(InputState& in, uint8_t k) {
  KeySlot& s = in.keys;
  s.lastPressedKey = 0;
  if (k != HostKey::Alt && k != HostKey::Ctrl) s.altHeld = false;
  if (k == HostKey::Ctrl) {
    if (!s.altGrHeld) {
      // The prefix outlasts Ctrl itself: letting go of Ctrl before Left still gives 115, not 75.
      s.ctrlPrefix = true;
    } else {
      s.heldKeys++;  // the Alt release that follows takes it back
      s.altGrHeld = false;
      if (s.altHeld) {
        s.altHeld = false;
        s.heldKeys++;
      }
    }
  }
  if (s.heldKeys > 0) s.heldKeys--;
  if (s.heldKeys > 120) s.heldKeys = 0;
  if (k == HostKey::Tab) s.firstCode = 9;
  uint8_t second = TranslateExtended(k, s.ctrlPrefix);
  if (second != 0) s.secondCode = second;
  if (s.heldKeys == 0 && (s.firstCode != 0 || s.secondCode != 0)) s.ready = true;
}

void HandleCloseRequest(InputState& in) { in.closeRequested = true; }

void ReleaseHeldKeys(InputState& in) {
  KeySlot& s = in.keys;
  s.heldKeys = 0;
  s.lastPressedKey = 0;
  s.altHeld = s.altGrHeld = false;
  // A delivered key keeps its codes, since an extended key may still have its second code to be
  // read.
  if (s.ready) return;
  // A modifier or a key half typed before the focus moved must not prefix or become the next key.
  s.ctrlPrefix = false;
  s.firstCode = s.secondCode = 0;
}

void HandleMouseEvent(InputState& in, MouseEventKind kind, int x, int y) {
  MouseInput& m = in.mouse;
  // Positions arrive as unsigned 16-bit values, as the window reports them.
  m.x = static_cast<uint16_t>(x);
  // Negative coordinates wrap: -1 is stored as 65535.
  m.y = static_cast<uint16_t>(y);
  switch (kind) {
    case MouseEventKind::LeftPressed:
      m.leftHeld = true;
      m.button = ButtonLeft;
      m.pressLatch = ButtonLeft;
      m.latchReleased = false;
      break;
    case MouseEventKind::RightPressed:
      m.rightHeld = true;
      m.button = ButtonRight;
      m.pressLatch = ButtonRight;
      m.latchReleased = false;
      break;
    case MouseEventKind::LeftReleased:
      m.leftHeld = false;
      MarkRelease(m);
      m.button = ButtonNone;
      break;
    case MouseEventKind::RightReleased:
      m.rightHeld = false;
      MarkRelease(m);
      m.button = ButtonNone;
      break;
    case MouseEventKind::Moved:
      // Rebuilt from the held flags, so after one of two buttons goes up, the next move reports
      // the other; right wins over left.
      m.button = m.rightHeld ? ButtonRight : m.leftHeld ? ButtonLeft : ButtonNone;
      break;
  }
}

bool KeyPressed(const InputState& in) { return in.keys.ready; }

uint8_t TakeMouseButton(InputState& in, int32_t& x, int32_t& y) {
  MouseInput& m = in.mouse;
  uint8_t b = m.button;
  x = m.x;
  y = m.y;
  if (b == ButtonNone && m.pressLatch != ButtonNone && m.latchReleased) {
    b = m.pressLatch;
    x = m.latchX;
    y = m.latchY;
  }
  // Cleared even when the button is still held, so that its release does not report the same press
  // again.
  m.pressLatch = ButtonNone;
  m.latchReleased = false;
  return b;
}

uint8_t ReadKey(InputState& in, Host& host) {
  while (!in.closeRequested && !in.keys.ready) host.processEvents();
  if (in.closeRequested) return 0;
  KeySlot& s = in.keys;
  uint8_t code = s.firstCode;
  // An extended key takes two calls: F1 returns 0 here with ready still set, then 59.
  if (code == 0 && s.secondCode != 0) {
    s.firstCode = s.secondCode;  // the next ReadKey returns the second code
    s.secondCode = 0;
    return 0;
  }
  s.firstCode = s.secondCode = 0;
  s.ready = false;
  s.ctrlPrefix = false;
  return code;
}

}  // namespace tavo
