/*
 * Builds the main screen in layers, the menu bar with its frame first, then the palette column and
 * last the diagram view, and passes control events on to the view, tool and menu code. The layers
 * are separate so that a caller can repaint the surroundings and redraw the diagram by its own
 * call.
 */
#include "shell/main_screen.h"

#include "device/screen_device.h"
#include "ui/app_context.h"
#include "editor/diagram_view.h"
#include "editor/palette.h"
#include "editor/editor_tools.h"
#include "ui/input_poll.h"
#include "shell/menu_bar.h"
#include "ui/pointer.h"

namespace tavo {

void DrawMainScreen(App& app) {
  // The bar and its frame are drawn in the current colour, which a command may have left changed.
  SetDrawColor(app.dev, app.shell.drawColorIndex);
  DrawMenuBar(app);
}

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

// Leaves the diagram area undrawn: RedrawAfterRun and RestoreMainScreen follow it with RedrawView.
void DrawMenuBarAndPalette(App& app) {
  DrawMainScreen(app);
  DrawPaletteColumn(app);
}

void DrawWholeScreen(App& app) {
  DrawMainScreen(app);
  DrawPaletteColumn(app);
  RedrawDiagramView(app);
}

}  // namespace tavo
