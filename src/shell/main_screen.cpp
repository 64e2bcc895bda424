#include "shell/main_screen.h"

#include "device/screen_device.h"
#include "shell/app_context.h"
#include "shell/diagram_view.h"
#include "diagram/editor_tools.h"
#include "shell/input_poll.h"
#include "shell/menu_bar.h"
#include "shell/pointer.h"

namespace tavo {
namespace {

// Painting code takes the pointer away first and puts it back when done.
template <typename F>
void WithoutPointer(App& app, F&& paint) {
  const bool shown = app.shell.pointerVisible;
  HidePointer(app);
  paint();
  if (shown) ShowPointer(app, app.mouse.x, app.mouse.y);
}

}  // namespace

void DrawMainScreen(App& app) {
  SetDrawColor(app.dev, app.shell.drawColorIndex);
  DrawMenuBar(app);
}

void DrawLeftColumn(App& app) { DrawPaletteColumn(app); }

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

void RedrawDiagramView(App& app) {
  WithoutPointer(app, [&] { RedrawView(app, 0); });
}

void DrawWholeScreen(App& app) {
  DrawMainScreen(app);
  DrawLeftColumn(app);
  RedrawDiagramView(app);
}

}  // namespace tavo
