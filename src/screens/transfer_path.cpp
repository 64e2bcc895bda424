// The choice of the transfer path: strip, two swatches, the marking loop and the hand-over file.
#include "screens/transfer_path.h"

#include <algorithm>

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "view/diagram_view.h"
#include "view/choice_strip.h"
#include "ui/app_context.h"
#include "view/main_frame.h"
#include "ui/dialogs.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"

namespace tavo {

namespace {

struct PathState {
  TransferPath path;
  bool inputMarked = false, outputMarked = false;
  int colour = kInputMarkColour;
};

bool HoldsBlock(const ElementCell& cell) { return cell.kind != KindNone; }

void DrawStrip(App& app) {
  Device& d = app.dev;
  const int32_t maxX = MaxX(d), top = app.geometry.AreaTop;
  OpenInstructionStrip(app, top - 1);
  // The device writes text black on the fill colour: without a light cell under it the text would
  // vanish in the black strip.
  SetFillStyle(d, 1, app.shell.backColorIndex);
  OutTextXY(d, 0, 18, "       Eingangsblock ROT,        Ausgangsblock GR\xDCN markieren!         ");
  WriteStripButtons(app, "  Abbruch             Zeichnen       ");
  DrawLine(d, maxX - 88, 0, maxX - 88, top);
}

// The swatch of a role: column 1 red, column 2 green, six palette rows high.
void DrawRoleSwatch(App& app, int column, bool marked) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf, t = PaletteTop(app);
  const int colour = column == 1 ? kInputMarkColour : kOutputMarkColour;
  const int32_t x1 = (column - 1) * s + 2, x2 = column * s - 1, y2 = t + 6 * app.shell.PaletteRow;
  // The hatch paints only its lines: the solid swatch under it is cleared first.
  if (marked) {
    SetFillStyle(d, 1, app.shell.backColorIndex);
    FillBar(d, x1, t, x2, y2);
  }
  SetFillStyle(d, marked ? 7 : 1, colour);
  FillBar(d, x1, t, x2, y2);
}

int ColumnOf(int colour) { return colour == kInputMarkColour ? 1 : 2; }

void DrawPalette(App& app, const PathState& s) {
  Device& d = app.dev;
  const int32_t half = app.shell.PaletteHalf, h = app.shell.PaletteRow;
  SetFillStyle(d, 1, app.shell.backColorIndex);
  FillBar(d, 1, app.geometry.AreaTop, 2 * half - 1, 10 * h);
  DrawRoleSwatch(app, 1, s.colour == kInputMarkColour);
  DrawRoleSwatch(app, 2, s.colour == kOutputMarkColour);
}

void Mark(App& app, PathState& s, const CellRef& ref, int colour) {
  ElementCell& cell = Element(app.diagram, ref.col, ref.row);
  SetDrawColor(app.dev, colour);
  RedrawBlockFrame(app, ref.col, ref.row, 0, 3, static_cast<int16_t>(colour));
  if (colour == kInputMarkColour) {
    s.path.input = ref;
    s.inputMarked = true;
  } else {
    s.path.output = ref;
    s.outputMarked = true;
  }
  cell.plotSelected = 1;
}

void ClickBlock(App& app, PathState& s, const CellRef& ref) {
  ElementCell& cell = Element(app.diagram, ref.col, ref.row);
  if (cell.plotSelected) {
    cell.plotSelected = 0;
    const int16_t was = cell.frameColor;
    RedrawBlockFrame(app, ref.col, ref.row, 0, 3, app.shell.drawColorIndex);
    // A block that holds both roles gives up both: no role stays on a block shown unmarked.
    const bool both = s.inputMarked && s.outputMarked && s.path.input.col == s.path.output.col &&
                      s.path.input.row == s.path.output.row;
    if (was == kInputMarkColour || both) {
      s.path.input = CellRef{};
      s.inputMarked = false;
    }
    if (was != kInputMarkColour || both) {
      s.path.output = CellRef{};
      s.outputMarked = false;
    }
    return;
  }
  const bool taken = (s.colour == kInputMarkColour && s.inputMarked) ||
                     (s.colour == kOutputMarkColour && s.outputMarked);
  if (!taken) Mark(app, s, ref, s.colour);
}

void RestoreMainScreen(App& app) {
  Device& d = app.dev;
  ClearViewPort(d);
  SetDrawColor(d, app.shell.drawColorIndex);
  SetBackColor(d, app.shell.backColorIndex);
  SetFillStyle(d, 0, app.shell.backColorIndex);
  SetTextJustify(d, 0, 0);
  DrawMenuBarAndPalette(app);
  app.mouse.x = app.shell.prevX;
  app.mouse.y = app.shell.prevY;
  RedrawView(app, 0);
}

}  // namespace

TransferPath ChooseTransferPath(App& app) {
  Device& d = app.dev;
  Diagram& g = app.diagram;
  PathState s;
  HidePointer(app);
  const int drawColour = GetDrawColor(d);
  int fillPattern, fillColour;
  GetFillSettings(d, fillPattern, fillColour);

  DrawStrip(app);
  DrawPalette(app, s);
  MouseStateValue& m = app.mouse;
  ShowPointer(app, m.x, m.y);
  bool cancelled = false;

  int32_t blocks = 0;
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      ElementCell& cell = Element(g, col, row);
      cell.plotSelected = 0;
      if (HoldsBlock(cell)) ++blocks;
      cell.BlockNo = blocks;
    }
  }

  // The path of the previous analysis is offered again.
  HidePointer(app);
  const CellRef previousIn = g.FreqInputCell, previousOut = g.FreqOutputCell;
  if (previousIn.col != 0 && ValidCell(previousIn.col, previousIn.row) &&
      HoldsBlock(Element(g, previousIn.col, previousIn.row)))
    Mark(app, s, previousIn, kInputMarkColour);
  // A file may name one block for both roles: it is offered with both, and shows green.
  if (previousOut.col != 0 && ValidCell(previousOut.col, previousOut.row) &&
      HoldsBlock(Element(g, previousOut.col, previousOut.row)))
    Mark(app, s, previousOut, kOutputMarkColour);
  s.colour = kInputMarkColour;
  SetFillStyle(d, fillPattern, fillColour);
  ShowPointer(app, m.x, m.y);

  for (;;) {
    const int32_t oldX = m.x, oldY = m.y;
    PollInput(app);
    const ChoiceZone zone = ChoiceZoneAt(app, m.x, m.y);
    if (m.x != oldX || m.y != oldY) PointerMove(app, oldX, oldY, m.x, m.y);
    if (d.input.closeRequested) {
      cancelled = true;
      break;
    }
    if (m.button != ButtonLeft) continue;
    if (zone == ZoneColours) {
      HidePointer(app);
      DrawRoleSwatch(app, ColumnOf(s.colour), false);
      const int column = std::clamp(PaletteSlotAt(app, m.x, m.y).column, 1, 2);
      DrawRoleSwatch(app, column, true);
      s.colour = column == 1 ? kInputMarkColour : kOutputMarkColour;
      ShowPointer(app, m.x, m.y);
    } else if (zone == ZoneDiagram) {
      CellRef ref;
      if (CellAt(app.geometry, app.view, m.x, m.y, ref) && HoldsBlock(Element(g, ref.col, ref.row))) {
        HidePointer(app);
        ClickBlock(app, s, ref);
        SetFillStyle(d, fillPattern, fillColour);
        ShowPointer(app, m.x, m.y);
      }
    } else if (zone == ZoneStrip) {
      const StripButton b = StripButtonAt(app, m.x);
      if (b == StripButton::Cancel) {
        cancelled = true;
        break;
      }
      if (b == StripButton::Draw) break;
    }
  }

  g.FreqInputCell = s.path.input;
  g.FreqOutputCell = s.path.output;
  // Also "Abbruch" says so; a close request asks nothing more.
  if (!(s.inputMarked && s.outputMarked) && !d.input.closeRequested) InfoBox(app, kIncompletePathMessage);
  if (!(s.inputMarked && s.outputMarked)) cancelled = true;
  SetDrawColor(d, drawColour);
  SetFillStyle(d, fillPattern, fillColour);

  // The strip is drawn over by what follows; its saved copy is not needed.
  RegionFree(d, 0, 0);
  if (!cancelled) {
    std::string error;
    if (WriteTransferDiagram(g, AnalysisFiles{}, s.path.diagramFile, error)) {
      s.path.ok = true;
      return s.path;
    }
    InfoBox(app, " Die Datei tmp.dwk kann nicht geschrieben werden! ");
  }
  HidePointer(app);
  RestoreMainScreen(app);
  s.path.ok = false;
  return s.path;
}

}  // namespace tavo
