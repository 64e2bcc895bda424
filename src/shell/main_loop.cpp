/*
 * Polls mouse and keyboard in one loop and turns the event code of a left click into a view
 * change, an editor tool, a menu or the quit question. PollInput refreshes app.mouse, while
 * shell.prevX and prevY hold the place where the pointer was last drawn. Page changes and menus
 * take the pointer off before they paint and show it again afterwards. The loop ends when QuitCode
 * is 45, tested after each round and right after the quit question of the close box.
 */
#include "shell/main_loop.h"

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "ui/diagram_files.h"
#include "ui/app_context.h"
#include "editor/view_controls.h"
#include "view/diagram_view.h"
#include "ui/dialogs.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "editor/editor_tools.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"
#include "view/palette.h"

namespace tavo {

namespace {

// The two thumb drags return before WithoutPointer, so they handle the pointer on their own; the
// other controls redraw inside one shared wrapper.
void RunViewControl(App& app, uint8_t e) {
  switch (e) {
    case EventHorizontalThumb: DragHorizontalThumb(app); return;
    case EventScrollBar: DragVerticalThumb(app); return;
    default: break;
  }
  WithoutPointer(app, [&] {
    switch (e) {
      case EventZoomLeft: ZoomOne(app); break;
      case EventZoomMiddle: ZoomFit(app); break;
      case EventZoomRight: ZoomInput(app); break;
      case EventPadLeftLower: ExtentRowMore(app); break;
      case EventPadLeftUpper: ExtentColumnMore(app); break;
      case EventPadRightLower: ExtentRowLess(app); break;
      case EventPadRightUpper: ExtentColumnLess(app); break;
      case EventPadMiddle: FitToBlocks(app); break;
      default: break;
    }
  });
}

void RunPaletteAction(App& app, const PaletteAction& action) { RunEditorTool(app, action); }

void RunMenuBar(App& app, int32_t x, int32_t y) { MenuBar(app, x, y); }

}  // namespace

void MainLoopStep(App& app) {
  ShellState& s = app.shell;
  MouseStateValue& m = app.mouse;
  ShowPointer(app, m.x, m.y);
  s.prevX = m.x;
  s.prevY = m.y;
  if (LoadDiagramFromCommandLine(app)) ShowLoadedDiagram(app);

  do {
    // The window's close box asks the quit question here, where every loop that it ended returns
    // to; the request is taken so that the keys work again when the answer is no.
    if (app.dev.input.closeRequested) {
      app.dev.input.closeRequested = false;
      QuitCommand(app);
      if (s.QuitCode == 45) break;
    }
    FlushKeys(app);
    uint8_t e = PollInput(app);
    // PointerMove needs the place of the last drawing as its old position, so prevX and prevY
    // change only after it has run.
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
          // The pages turn in the order 1, 3, 2, 1; a value other than 1 or 3 leads back to page
          // 1.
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
      // The press that chose a menu item is still in m.button; marked as consumed, it does not
      // count as a left click again.
      m.button = ButtonConsumed;
      ShowPointer(app, m.x, m.y);
    }
  } while (s.QuitCode != 45);
  HidePointer(app);
}

}  // namespace tavo
