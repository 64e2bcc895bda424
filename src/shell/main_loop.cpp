#include "shell/main_loop.h"

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "editor/diagram_files.h"
#include "ui/app_context.h"
#include "editor/diagram_view.h"
#include "ui/dialogs.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "shell/main_screen.h"

namespace tavo {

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
          DrawPaletteColumn(app);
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
