// Keyboard and mouse state of the main window, and the handlers that the host's window events drive.
// The handlers only record; the program reads the slot with KeyPressed and ReadKey.
#pragma once

#include <cstdint>

namespace tavo {

class Host;

// Host key codes: the virtual-key numbering of the keyboard, which every host maps its keys to.
namespace HostKey {
constexpr uint8_t Backspace = 0x08, Tab = 0x09, Enter = 0x0D, Shift = 0x10, Ctrl = 0x11, Alt = 0x12,
                  Escape = 0x1B, Space = 0x20, PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24,
                  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
                  F1 = 0x70, F10 = 0x79;
// Letters and digits use their capital ASCII code ('A' = 0x41, '0' = 0x30).
}  // namespace HostKey

// The one-key slot: no queue, a later key overwrites one not yet read.
struct KeySlot {
  uint8_t firstCode = 0;
  uint8_t secondCode = 0;
  bool ready = false;
  bool ctrlPrefix = false;
  uint8_t heldKeys = 0;        // 0..120
  uint8_t lastPressedKey = 0;  // host key code, 0 after any release
  bool altHeld = false;
  bool altGrHeld = false;
};

enum MouseButton : uint8_t { ButtonLeft = 0, ButtonRight = 1, ButtonNone = 2, ButtonInitial = 3, ButtonConsumed = 4 };

struct MouseInput {
  int32_t x = 0, y = 0;
  uint8_t button = ButtonNone;
  bool leftHeld = false, rightHeld = false;
  // The last press not yet seen by the program, and where it was released: a click whose press and
  // release both arrive while the program draws or waits would otherwise never be seen.
  uint8_t pressLatch = ButtonNone;
  bool latchReleased = false;
  int32_t latchX = 0, latchY = 0;
};

struct InputState {
  KeySlot keys;
  MouseInput mouse;
  bool closeRequested = false;
};

// Window handlers.
void HandleKeyPressed(InputState& in, uint8_t hostKey);
void HandleCharTyped(InputState& in, uint8_t cp1252Char);
void HandleKeyReleased(InputState& in, uint8_t hostKey);
void HandleCloseRequest(InputState& in);
// The keyboard focus left the program's surface (a field of the settings panel, a dialog, another
// window): the releases of the keys held now go elsewhere, so they count as released and deliver
// nothing. A key already delivered stays ready.
void ReleaseHeldKeys(InputState& in);
enum class MouseEventKind { LeftPressed, RightPressed, LeftReleased, RightReleased, Moved };
void HandleMouseEvent(InputState& in, MouseEventKind kind, int x, int y);

// The program's side. ReadKey waits, processing events, and returns 0 at once after a close request.
bool KeyPressed(const InputState& in);
// The pointer as the program reads it: the held button at the pointer, else a click that has come
// and gone since the last reading, at the place of its release. Reading clears the latch.
uint8_t TakeMouseButton(InputState& in, int32_t& x, int32_t& y);
uint8_t ReadKey(InputState& in, Host& host);

}  // namespace tavo
