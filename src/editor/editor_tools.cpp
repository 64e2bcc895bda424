/*
 * Carries out the palette's tools and the menu commands that delete marked objects or clear the
 * diagram. The block, source and parameter tools give RunToolLoop a small function for clicks in
 * the diagram area; it edits app.diagram or opens a dialog and returns true, so the loop goes on.
 * The dialogs take no cell argument: they read CurrentCell, which the loop sets just before the
 * call. The drawing helpers for marks hide the pointer first and show it again once their pen
 * settings are undone.
 */
#include "editor/editor_tools.h"

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "view/diagram_drawing.h"
#include "diagram/diagram_edit.h"
#include "ui/app_context.h"
#include "ui/diagram_files.h"
#include "editor/connect_tool.h"
#include "editor/tool_loop.h"
#include "view/diagram_view.h"
#include "view/palette.h"
#include "ui/input_poll.h"
#include "editor/param_dialog.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

// Draws with the pen of the full redraw: solid, three pixels, the application's colours.
struct ViewPen {
  Device& d;
  KeptSettings kept;
  int color, back;
  // Both colours are read in the initialiser list, before the body changes them, so the destructor
  // can set them again. The viewport and the line style are left to kept.
  explicit ViewPen(App& app)
      : d(app.dev), kept(app.dev, KeptSettings::View | KeptSettings::Line), color(GetDrawColor(app.dev)),
        back(GetBackColor(app.dev)) {
    const DiagramGeometry& g = app.geometry;
    SetViewPort(d, g.AreaLeft, g.AreaTop, g.AreaRight, g.AreaBottom, true);
    SetDrawColor(d, app.shell.drawColorIndex);
    SetBackColor(d, app.shell.backColorIndex);
    SetLineStyle(d, 0, 0, 3);
  }
  ~ViewPen() {
    SetDrawColor(d, color);
    SetBackColor(d, back);
  }
};

// The frame-only pass comes first and the block's own kind is drawn over it. The inner scope ends
// the pen before ShowPointer, so the pointer is not drawn with the view's settings.
void RedrawBlockCell(App& app, int col, int row) {
  HidePointer(app);
  {
    ViewPen pen(app);
    DrawBlock(app, col, row, kFrameOnlyCode);
    DrawBlock(app, col, row, Element(app.diagram, col, row).kind);
  }
  ShowPointer(app, app.mouse.x, app.mouse.y);
}

// The reference s points into the diagram, so flipping the mark is the model edit itself. It
// happens before the source is drawn for its new state.
void ToggleSourceMarkDrawn(App& app, int col, int row) {
  SignalCell& s = Signal(app.diagram, col, row);
  HidePointer(app);
  {
    ViewPen pen(app);
    if (s.marked) {
      // An xor pass over the marked pen would leave its thick lines black: paint them over in the
      // background colour, then draw the source plain.
      s.marked = 0;
      SetDrawColor(app.dev, app.shell.backColorIndex);
      DrawSource(app, col, row, s.kind);
      SetDrawColor(app.dev, app.shell.drawColorIndex);
      DrawSource(app, col, row, s.kind);
      // The summation circle touches the source's line.
      DrawBlock(app, col, row, Element(app.diagram, col, row).kind);
    } else {
      s.marked = 1;
      DrawSource(app, col, row, s.kind);
    }
  }
  ShowPointer(app, app.mouse.x, app.mouse.y);
}

void MarkClick(App& app, const CellRef* cell) {
  Diagram& g = app.diagram;
  if (cell && Element(g, cell->col, cell->row).kind != KindNone) {
    ToggleBlockMark(g, cell->col, cell->row);
    RedrawBlockCell(app, cell->col, cell->row);
  }
  // Tried even when cell is null, because it goes by the pointer position. One click can therefore
  // toggle a block and a connection together, but a source only if no connection was hit.
  const bool connectionHit = ToggleConnectionMark(app, app.mouse.x, app.mouse.y);
  if (!connectionHit && cell && Signal(g, cell->col, cell->row).kind != SignalNone)
    ToggleSourceMarkDrawn(app, cell->col, cell->row);
}

}  // namespace

void BlockTool(App& app, int code) {
  RunToolLoop(app, ButtonOfCode(code), true, [&](const CellRef* cell) {
    if (code == 0) {
      MarkClick(app, cell);
      return true;
    }
    // A click in a gap places nothing, yet the view is still redrawn below.
    if (cell) {
      PlaceBlock(app.diagram, cell->col, cell->row, code);
      // The dialog finds the new block because the loop has already made this cell CurrentCell.
      if (app.options.StandardDefaults == 0) ShowElementDialog(app);
    }
    RedrawAfterEdit(app);
    return true;
  });
  app.shell.ReadPointer = false;
}

void MarkTool(App& app) {
  if (app.shell.PalettePage == 2) {
    // The page is switched and drawn before the loop inverts its button. Drawing the column after
    // that would paint over the highlight, and the closing inversion would then leave the button
    // inverted.
    app.shell.PalettePage = 1;
    HidePointer(app);
    DrawPaletteColumn(app);
    ShowPointer(app, app.mouse.x, app.mouse.y);
  }
  app.shell.BoxPointer = true;
  BlockTool(app, 0);
  app.shell.BoxPointer = false;
  // A box left drawn in the area becomes the crosshair again.
  HidePointer(app);
  ShowPointer(app, app.mouse.x, app.mouse.y);
}

void SourceTool(App& app, int code) {
  RunToolLoop(app, ButtonOfCode(code), false, [&](const CellRef* cell) {
    // The order of the tests matters: the null check protects the dereference, and PlaceSource
    // comes before the test of code, so that code 0 still reaches the model and merely skips the
    // dialog.
    if (cell && PlaceSource(app.diagram, cell->col, cell->row, code) && code != 0 &&
        app.options.StandardDefaults == 0)
      ShowSourceDialog(app);
    RedrawAfterEdit(app);
    return true;
  });
}

namespace {

// The parameter tools look at the whole diagram and give the view back as it was.
void RunParamsTool(App& app, PaletteButton button, const std::function<void(const CellRef&)>& open) {
  ViewState& v = app.view;
  // Taken before ZoomFit changes the view. Scrolling with the thumbs inside the loop is temporary
  // as well, since these copies overwrite it at the end.
  const int32_t scrollX = v.ScrollX, scrollY = v.ScrollY, thumbX = v.ThumbX, thumbY = v.ThumbY;
  const double zoom = v.ZoomFactor;
  const bool shown = app.shell.pointerVisible;
  HidePointer(app);
  ZoomFit(app);
  if (shown) ShowPointer(app, app.mouse.x, app.mouse.y);
  RunToolLoop(app, button, false, [&](const CellRef* cell) {
    if (cell) open(*cell);
    return true;
  });
  v.ScrollX = scrollX;
  v.ScrollY = scrollY;
  // The full redraw derives the offsets from the thumbs, so they go back too.
  v.ThumbX = thumbX;
  v.ThumbY = thumbY;
  v.ZoomFactor = static_cast<float>(zoom);
  RedrawDiagramView(app);
  // Marks the click that ended the loop as used, whereas BlockTool leaves its last click for the
  // main loop.
  app.mouse.button = ButtonConsumed;
}

}  // namespace

void EditBlockParams(App& app) {
  RunParamsTool(app, {6, true}, [&](const CellRef& cell) {
    if (Element(app.diagram, cell.col, cell.row).kind != KindNone) ShowElementDialog(app);
  });
}

void EditSourceParams(App& app) {
  RunParamsTool(app, {7, false}, [&](const CellRef& cell) {
    if (Signal(app.diagram, cell.col, cell.row).kind != SignalNone) ShowSourceDialog(app);
  });
}

void ToggleSumSide(App& app) {
  Diagram& g = app.diagram;
  g.DefaultSumRight = g.DefaultSumRight ? 0 : 1;
  Device& d = app.dev;
  const bool shown = app.shell.pointerVisible;
  HidePointer(app);
  {
    KeptSettings kept(d, KeptSettings::View);
    // The button lies outside the diagram area, so the viewport is widened to the whole screen
    // while it is drawn.
    SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
    SetDrawColor(d, app.shell.drawColorIndex);
    DrawSumSideButton(app);
  }
  if (shown) ShowPointer(app, app.mouse.x, app.mouse.y);
}

void DeleteMarked(App& app) {
  // The argument's type picks the overload for Diagram, so this is the model edit and not a
  // recursion. ClearDiagram below does the same.
  DeleteMarked(app.diagram);
  RedrawDiagramView(app);
}

void ClearDiagram(App& app) {
  // A refusal returns before anything has changed.
  if (!MayDiscardDiagram(app)) return;
  ClearDiagram(app.diagram);
  app.diagram.DiagramName = kUnnamedDiagram;
  app.files.unnamed = true;
  // Comes after the clearing and the naming, so that the empty diagram is what counts as saved.
  RememberDiagramAsSaved(app);
  RedrawDiagramView(app);
}

void RunEditorTool(App& app, const PaletteAction& action) {
  switch (action.tool) {
    case PaletteTool::Block: BlockTool(app, action.code); break;
    case PaletteTool::Source: SourceTool(app, action.code); break;
    case PaletteTool::ToggleSumSide: ToggleSumSide(app); break;
    case PaletteTool::EditBlockParams: EditBlockParams(app); break;
    case PaletteTool::EditSourceParams: EditSourceParams(app); break;
    case PaletteTool::Connect: ConnectTool(app); break;
    case PaletteTool::Mark: MarkTool(app); break;
    case PaletteTool::None: break;
  }
}

}  // namespace tavo
