#include "shell/main_loop.h"

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "shell/app_context.h"
#include "shell/diagram_view.h"
#include "shell/dialogs.h"
#include "shell/input_poll.h"
#include "shell/pointer.h"
#include "shell/main_screen.h"

namespace tavo {

int PaletteRowAt(App& app, int32_t y) {
  int32_t c = MaxY(app.dev) / 12;
  int32_t top = app.geometry.AreaTop;
  for (int k = 1; k <= 7; ++k) {
    if (k == 1 ? (top < y && y < top + c) : (y < top + k * c)) return k;
  }
  return 0;
}

PaletteAction PaletteButtonAction(int page, int row, bool right) {
  using T = PaletteTool;
  if (row < 1 || row > 7) return {};
  if (page == 2) {
    static const PaletteAction left2[7] = {{T::Source, 1}, {T::Source, 3}, {T::Source, 5}, {},
                                           {T::Source, 9}, {},             {T::EditSourceParams, 0}};
    static const PaletteAction right2[7] = {{T::Source, 2}, {T::Source, 4}, {T::Source, 6}, {},
                                            {},             {T::Source, 12}, {T::Source, 0}};
    return right ? right2[row - 1] : left2[row - 1];
  }
  if (row == 6) return {right ? T::EditBlockParams : T::ToggleSumSide, 0};
  if (row == 7) return {right ? T::Mark : T::Connect, 0};
  if (page == 3) {
    static const int left3[5] = {101, 103, 0, 107, 0};
    static const int right3[5] = {102, 104, 106, 108, 0};
    int code = right ? right3[row - 1] : left3[row - 1];
    return code ? PaletteAction{T::Block, code} : PaletteAction{};
  }
  static const int left1[5] = {1, 3, 5, 7, 9};
  static const int right1[5] = {2, 4, 6, 8, 10};
  return {T::Block, right ? right1[row - 1] : left1[row - 1]};
}

void QuitCommand(App& app) {
  Device& d = app.dev;
  TextSettings kept = GetTextSettings(d);
  SetTextJustify(d, 0, 0);
  app.shell.QuitCode = YesNoBox(app, "tAVo verlassen ") ? 45 : 1;
  SetTextJustify(d, kept.horizontal, kept.vertical);
}

void MainLoopStep(App& app) {
  ShellState& s = app.shell;
  MouseStateValue& m = app.mouse;
  ShowPointer(app, m.x, m.y);
  s.prevX = m.x;
  s.prevY = m.y;
  if (LoadDiagramFromCommandLine(app)) ShowLoadedDiagram(app);

  do {
    FlushKeys(app);
    uint8_t e = PollInput(app);
    if (m.x != s.prevX || m.y != s.prevY) {
      ShowPointer(app, s.prevX, s.prevY);
      PointerMove(app, s.prevX, s.prevY, m.x, m.y);
      s.prevX = m.x;
      s.prevY = m.y;
    }
    if (m.button == ButtonLeft) {
      switch (e) {
        case EventQuitBox: QuitCommand(app); break;
        case EventPageButton:
          HidePointer(app);
          s.PalettePage = s.PalettePage == 1 ? 3 : s.PalettePage == 3 ? 2 : 1;
          DrawLeftColumn(app);
          ShowPointer(app, m.x, m.y);
          break;
        case EventZoomLeft: case EventZoomMiddle: case EventZoomRight:
        case EventPadLeftLower: case EventPadLeftUpper: case EventPadRightLower: case EventPadRightUpper:
        case EventPadMiddle: case EventHorizontalThumb: case EventScrollBar:
          RunViewControl(app, e);
          break;
        case EventPaletteButton:
          RunPaletteAction(app, PaletteButtonAction(s.PalettePage, PaletteRowAt(app, m.y), m.x >= s.PaletteHalf));
          break;
        default: break;
      }
    }
    if (m.button == ButtonLeft && e == EventMenuBar && m.y < app.geometry.AreaTop) {
      HidePointer(app);
      RunMenuBar(app, m.x, m.y);
      m.button = ButtonConsumed;
      ShowPointer(app, m.x, m.y);
    }
  } while (s.QuitCode != 45);
  HidePointer(app);
}

}  // namespace tavo
