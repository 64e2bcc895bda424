/*
 * Draws the blocks, sources, connections and palette symbols of the block diagram and finds the
 * connection under a screen point. Shapes are given as fractions of a UnitBox, so the same symbol
 * code serves diagram cells and palette buttons. Positions start as unzoomed diagram pixels, lose
 * the scroll offset, are divided by the zoom factor and end up relative to the diagram area, whose
 * viewport must be set before a block, source or connection is drawn. The palette and the hit test
 * take screen coordinates instead. Toggling a mark runs the hit test first, then sets that
 * viewport itself and repaints the one connection.
 */
#include "view/diagram_drawing.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "diagram/diagram_model.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "ui/pointer.h"
#include "draw/unit_box.h"

namespace tavo {
namespace {

struct UnitPoint {
  double x, y;
};

// Joins neighbouring points, so n points give n - 1 lines. The list must hold at least one point,
// because the loop starts at the second without testing for an empty list.
void Chain(Device& d, const UnitBox& b, std::initializer_list<UnitPoint> points) {
  const UnitPoint* prev = points.begin();
  for (const UnitPoint* p = prev + 1; p != points.end(); prev = p++) BoxLine(d, b, prev->x, prev->y, p->x, p->y);
}

// The horizontal axis lies at 0.7, which is why curves drawn over these axes start from or return
// to y 0.7 as their zero level.
void Axes(Device& d, const UnitBox& b) {
  BoxLine(d, b, 0.2, 0.3, 0.2, 0.8);
  BoxLine(d, b, 0.1, 0.7, 0.8, 0.7);
}

// One wave drawn three times, 0.2 apart; halfway along, the copies pass y 0.35, 0.55 and 0.75.
// BandPass and BandStop place their short strokes across these crossings.
void Waves(Device& d, const UnitBox& b) {
  for (double o : {0.0, 0.2, 0.4})
    Chain(d, b, {{0.2, 0.35 + o}, {0.3, 0.2 + o}, {0.4, 0.2 + o}, {0.6, 0.5 + o}, {0.7, 0.5 + o}, {0.8, 0.35 + o}});
}

// Shared by Mark and DeleteSource, which differ only in the letter the latter adds.
void Eraser(Device& d, const UnitBox& b) {
  BoxRectangle(d, b, 0.2, 0.6, 0.6, 0.7);
  Chain(d, b, {{0.2, 0.6}, {0.4, 0.3}, {0.8, 0.3}, {0.8, 0.4}, {0.6, 0.7}});
  BoxLine(d, b, 0.6, 0.6, 0.8, 0.3);
}

// Unzoomed diagram pixels to pixels relative to the diagram area.
int32_t ViewX(const App& app, double unzoomed) {
  // The factor divides, so a larger one shows more of the diagram. With scroll 100 and factor 2,
  // diagram pixel 300 lands at (300 - 100) / 2 = 100. The scroll offset is itself unzoomed and has
  // to come off before the division.
  return NearestPixel((unzoomed - app.view.ScrollX) / app.view.ZoomFactor);
}
int32_t ViewY(const App& app, double unzoomed) {
  return NearestPixel((unzoomed - app.view.ScrollY) / app.view.ZoomFactor);
}
int32_t Zoomed(const App& app, double length) { return NearestPixel(length / app.view.ZoomFactor); }

// The point helpers for outputs, inputs and corners count from the screen corner, while drawing
// under the area's viewport counts from the area's corner; this takes off the difference.
PixelPoint InArea(const App& app, PixelPoint p) {
  return {p.x - app.geometry.AreaLeft, p.y - app.geometry.AreaTop};
}

// Holds the pen for one drawing function, so marks and frame styles don't leak into the next
// object. The destructor puts the colour back and leaves the line settings to the KeptSettings
// member. Fill settings are not covered; whoever changes them has to restore them.
struct PenKept {
  Device& d;
  int color, style, pattern, thickness;
  KeptSettings line;
  explicit PenKept(Device& dev) : d(dev), color(GetDrawColor(dev)), line(dev, KeptSettings::Line) {
    GetLineSettings(dev, style, pattern, thickness);
  }
  ~PenKept() { SetDrawColor(d, color); }
};

// The connection's pen: marked ones in markColor, thick and solid.
void DrawConnectionIn(App& app, int n, int markColor) {
  Diagram& g = app.diagram;
  // Connections count from 1. The array limit is tested besides the count, so a count above the
  // limit can't lead to an index past the array.
  if (n < 1 || n > g.ConnectionCount || n > kMaxConnections) return;
  const Connection& c = g.connections[n];
  // Both ends are used to look up elements below, so a connection with an end off the grid is left
  // undrawn.
  if (!ValidCell(c.fromCol, c.fromRow) || !ValidCell(c.toCol, c.toRow)) return;
  Device& d = app.dev;
  const DiagramGeometry& geo = app.geometry;
  PenKept kept(d);
  // An unmarked connection without corners keeps the line style found on entry; its thickness is 1
  // whatever the caller had set.
  int style = kept.style;
  int thickness = 1;
  if (c.marked) {
    SetDrawColor(d, markColor);
    style = 0;
    thickness = 3;
  }
  SetLineStyle(d, style, 0, thickness);
  const bool minus = c.sign == -1;
  const bool toRight = Element(g, c.toCol, c.toRow).sumRight != 0;
  PixelPoint s = InArea(app, OutputPoint(geo, app.view, c.fromCol, c.fromRow, Element(g, c.fromCol, c.fromRow).sumRight));
  // Half a cell height up from the lower end of the target row's pitch, which is the height of the
  // summation circle's centre.
  const double targetY = static_cast<double>(c.toRow) * geo.PitchY - geo.CellHeight / 2.0;

  // Without a first corner the connection is one straight line. It ends at the left edge of the
  // target cell or, with the circle on the right, at the circle's left rim: in a cell 60 wide that
  // circle spans 50 to 60, so 50 is added.
  if (c.corners[0].col <= 0) {
    // A negative sign shows as line style 1. Here it covers the whole line; with corners only the
    // last segment carries it.
    if (minus) SetLineStyle(d, 1, 0, thickness);
    double x = static_cast<double>(c.toCol) * geo.PitchX - geo.CellWidth;
    if (toRight) x += std::rint(geo.CellWidth * 5.0 / 6.0);
    DrawLine(d, s.x, s.y, ViewX(app, x), ViewY(app, targetY));
    return;
  }

  // The segments up to the last corner are in style 0 whatever the sign or the style on entry, so
  // that style 1 stands out on the final one.
  SetLineStyle(d, 0, 0, thickness);
  PixelPoint from = s;
  // The branch above returned if the first corner slot is unused, so the loop sets this at least
  // once and it can be dereferenced afterwards.
  const CornerPoint* last = nullptr;
  for (const CornerPoint& corner : c.corners) {
    if (corner.col <= 0) continue;
    PixelPoint p = InArea(app, CornerPixel(geo, app.view, corner));
    DrawLine(d, from.x, from.y, p.x, p.y);
    from = p;
    last = &corner;
  }
  if (minus) SetLineStyle(d, 1, 0, thickness);
  // The last segment stops on the rim of the target's summation circle.
  const double cx = static_cast<double>(last->col - 1) * geo.PitchX + last->xPercent * geo.PitchX / 100.0;
  // Corner positions are percentages of a pitch within a column or row counted from 1: row 3 at 50
  // percent with a pitch of 100 gives 200 + 50 = 250. The values stay unzoomed until the final
  // line is drawn.
  const double cy = static_cast<double>(last->row - 1) * geo.PitchY + last->yPercent * geo.PitchY / 100.0;
  // The circle's centre, at 1/12 or 11/12 of the cell width with a radius of 1/12. These fractions
  // must agree with DrawBlockFrame, or the line would miss the rim.
  const double tx = static_cast<double>(c.toCol - 1) * geo.PitchX + geo.GapX + (toRight ? 11.0 : 1.0) * geo.CellWidth / 12.0;
  const double ty = targetY;
  const double r = geo.CellWidth / 12.0;
  const double dx = tx - cx, dy = ty - cy;
  double ex = tx, ey = ty;
  // Vertical and horizontal approaches are handled apart, which also keeps a zero dx out of the
  // division below. If corner and centre coincide, no branch applies and the line ends in the
  // centre.
  if (dx == 0 && dy != 0) {
    ey -= std::copysign(r, dy);
  } else if (dy == 0 && dx != 0) {
    ex -= std::copysign(r, dx);
  } else if (dx != 0) {
    // The end point moves back from the centre by r along the line. With dx 3, dy 4 and r 10, the
    // cosine is 0.6 and the sine 0.8, so it moves by 6 and 8; copysign turns the shift towards the
    // corner the line comes from.
    const double a = std::atan(std::fabs(dy) / std::fabs(dx));
    ex -= std::copysign(r * std::cos(a), dx);
    ey -= std::copysign(r * std::sin(a), dy);
  }
  DrawLine(d, from.x, from.y, ViewX(app, ex), ViewY(app, ey));
}

// Checks the segment's bounding range first and the distance to the endless line second; without
// the first check, points far beyond the ends would hit. For (0,0) to (100,0) and t 6, the point
// (50,4) has distance 4 and hits, while (104,0) falls outside the x range. The parameters have 64
// bits because products of two coordinates can exceed 32.
bool SegmentHit(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x, int64_t y, int64_t t) {
  auto between = [t](int64_t a, int64_t b, int64_t v) {
    int64_t lo = a, hi = b;
    // A nearly horizontal or vertical segment has almost no range in one direction and would admit
    // no point, so that range is widened by t on both sides. The product is negative only strictly
    // between the limits.
    if (std::llabs(a - b) < t) {
      lo = a - t;
      hi = b + t;
    }
    return (lo - v) * (hi - v) < 0;
  };
  if (!between(x1, x2, x) || !between(y1, y2, y)) return false;
  const double len = std::hypot(static_cast<double>(x2 - x1), static_cast<double>(y1 - y2));
  // A segment of no length (a corner on the output point) is a point.
  const double dist = len == 0
                          ? std::hypot(static_cast<double>(x - x1), static_cast<double>(y - y1))
                          : std::fabs(static_cast<double>((y2 - y1) * x - (x2 - x1) * y + x2 * y1 - x1 * y2)) / len;
  // The distance is rounded before the comparison, so 6.4 still counts as within 6.
  return std::rint(dist) <= static_cast<double>(t);
}

// Says how DrawPalette fills a button. Plain and Empty both draw nothing there; Kind6Frame and
// SumSide draw a block frame instead of a symbol.
enum class Button { Empty, Symbol, Kind6Frame, SumSide, Plain };
// The symbol matters only when kind is Symbol; a default-made entry is an empty button.
struct ButtonLook {
  Button kind = Button::Empty;
  Symbol symbol = Symbol::None;
};

// Expects rows 1 to 7. Page 2 has tables of its own for all seven rows and must return before the
// tests for rows 6 and 7, which the other pages share. Those tests in turn keep the five-entry
// tables in range. Right button, row 7: DeleteSource on page 2, Mark elsewhere. Pages other than 2
// and 3 get the tables of page 1.
ButtonLook PaletteLook(int page, int row, bool right) {
  using B = Button;
  using S = Symbol;
  auto sym = [](S s) { return ButtonLook{B::Symbol, s}; };
  if (page == 2) {
    static const ButtonLook left2[7] = {sym(S::P), sym(S::Sine), sym(S::Random), {}, sym(S::AD), {}, sym(S::Params)};
    static const ButtonLook right2[7] = {sym(S::I), sym(S::Rectangle), sym(S::Impulse), {}, {},
                                         {B::Plain, S::None}, sym(S::DeleteSource)};
    return right ? right2[row - 1] : left2[row - 1];
  }
  if (row == 6) return right ? sym(S::Params) : ButtonLook{B::SumSide, S::None};
  if (row == 7) return right ? sym(S::Mark) : sym(S::Connect);
  if (page == 3) {
    static const ButtonLook left3[5] = {sym(S::PI), sym(S::TwoPoint), {}, sym(S::BacklashLeft), {}};
    static const ButtonLook right3[5] = {sym(S::PD), sym(S::BandPass), sym(S::BandStop), sym(S::BacklashRight), {}};
    return right ? right3[row - 1] : left3[row - 1];
  }
  static const ButtonLook left1[5] = {sym(S::PT1), sym(S::I), sym(S::D), sym(S::PID), sym(S::DA)};
  static const ButtonLook right1[5] = {sym(S::P), sym(S::DeadTime), {B::Kind6Frame, S::None}, sym(S::SampleHold),
                                       sym(S::ILimited)};
  return right ? right1[row - 1] : left1[row - 1];
}

}  // namespace

// Codes without a picture give None, for which DrawSymbol draws nothing, so such a block shows
// just its frame.
Symbol BlockSymbol(int code) {
  switch (code) {
    case KindPT1: return Symbol::PT1;
    case KindP: return Symbol::P;
    case KindI: return Symbol::I;
    case KindDeadTime: return Symbol::DeadTime;
    case KindD: return Symbol::D;
    case KindPID: return Symbol::PID;
    case KindSampleHold: return Symbol::SampleHold;
    case KindDA: return Symbol::DA;
    case KindILimited: return Symbol::ILimited;
    case KindPI: return Symbol::PI;
    case KindPD: return Symbol::PD;
    case KindTwoPoint: return Symbol::TwoPoint;
    case KindBandPass: return Symbol::BandPass;
    case KindBandStop: return Symbol::BandStop;
    case KindBacklashLeft: return Symbol::BacklashLeft;
    case KindBacklashRight: return Symbol::BacklashRight;
    default: return Symbol::None;
  }
}

Symbol SourceSymbol(int kind) {
  switch (kind) {
    case SignalStep: return Symbol::P;
    case SignalRamp: return Symbol::I;
    case SignalSine: return Symbol::Sine;
    case SignalRectangle: return Symbol::Rectangle;
    case SignalRandom: return Symbol::Random;
    case SignalImpulse: return Symbol::Impulse;
    case SignalAD: return Symbol::AD;
    case SignalExternal: return Symbol::External;
    default: return Symbol::None;
  }
}

// Uses whatever pen is set, which lets callers decide colour and thickness. There is no default
// branch: a new enumerator stays invisible until it gets a case here.
void DrawSymbol(Device& d, const UnitBox& b, Symbol symbol) {
  switch (symbol) {
    case Symbol::None: break;
    case Symbol::PT1: Axes(d, b); Chain(d, b, {{0.2, 0.7}, {0.3, 0.5}, {0.6, 0.4}, {0.8, 0.4}}); break;
    case Symbol::P: Axes(d, b); BoxLine(d, b, 0.2, 0.4, 0.8, 0.4); break;
    case Symbol::I: Axes(d, b); BoxLine(d, b, 0.2, 0.7, 0.8, 0.4); break;
    case Symbol::DeadTime: Axes(d, b); Chain(d, b, {{0.5, 0.7}, {0.5, 0.4}, {0.8, 0.4}}); break;
    case Symbol::D: Axes(d, b); Chain(d, b, {{0.25, 0.3}, {0.25, 0.65}, {0.8, 0.65}}); break;
    case Symbol::PID: Axes(d, b); Chain(d, b, {{0.3, 0.3}, {0.3, 0.5}, {0.8, 0.3}}); break;
    // An open switch with a capacitor behind it; the two plates are the strokes at 0.5 and 0.6.
    case Symbol::SampleHold:
      Chain(d, b, {{0.2, 0.35}, {0.3, 0.35}, {0.5, 0.2}});
      BoxLine(d, b, 0.5, 0.35, 0.8, 0.35);
      BoxLine(d, b, 0.7, 0.35, 0.7, 0.5);
      BoxLine(d, b, 0.6, 0.5, 0.8, 0.5);
      BoxLine(d, b, 0.6, 0.6, 0.8, 0.6);
      BoxLine(d, b, 0.7, 0.6, 0.7, 0.75);
      BoxLine(d, b, 0.2, 0.75, 0.8, 0.75);
      break;
    // The letter D above the slash and A below it; the AD symbol swaps the two.
    case Symbol::DA:
      BoxLine(d, b, 0.25, 0.2, 0.25, 0.5);
      Chain(d, b, {{0.2, 0.2}, {0.35, 0.2}, {0.45, 0.3}, {0.45, 0.4}, {0.35, 0.5}, {0.2, 0.5}});
      BoxLine(d, b, 0.2, 0.8, 0.8, 0.2);
      Chain(d, b, {{0.5, 0.8}, {0.65, 0.5}, {0.8, 0.8}});
      BoxLine(d, b, 0.55, 0.7, 0.75, 0.7);
      break;
    case Symbol::ILimited: Axes(d, b); Chain(d, b, {{0.2, 0.7}, {0.5, 0.4}, {0.8, 0.4}}); break;
    case Symbol::PI: Axes(d, b); Chain(d, b, {{0.3, 0.7}, {0.3, 0.5}, {0.8, 0.3}}); break;
    case Symbol::PD: Axes(d, b); Chain(d, b, {{0.25, 0.3}, {0.25, 0.5}, {0.8, 0.5}}); break;
    case Symbol::TwoPoint:
      BoxLine(d, b, 0.5, 0.1, 0.5, 0.8);
      BoxLine(d, b, 0.1, 0.7, 0.9, 0.7);
      // The loop runs at 0.68 rather than 0.7 to stay apart from the axis. One path switches at x
      // 0.7, the other at 0.3.
      Chain(d, b, {{0.15, 0.68}, {0.7, 0.68}, {0.7, 0.3}});
      Chain(d, b, {{0.9, 0.3}, {0.3, 0.3}, {0.3, 0.68}});
      break;
    case Symbol::BandPass:
      // The strokes cross the upper and lower wave and leave the middle one; BandStop crosses only
      // the middle one.
      Waves(d, b);
      BoxLine(d, b, 0.45, 0.35, 0.55, 0.3);
      BoxLine(d, b, 0.45, 0.8, 0.55, 0.75);
      break;
    case Symbol::BandStop:
      Waves(d, b);
      BoxLine(d, b, 0.45, 0.58, 0.55, 0.53);
      break;
    case Symbol::BacklashLeft:
      BoxLine(d, b, 0.7, 0.3, 0.7, 0.8);
      BoxLine(d, b, 0.1, 0.4, 0.8, 0.4);
      BoxLine(d, b, 0.15, 0.8, 0.5, 0.4);
      break;
    case Symbol::BacklashRight: Axes(d, b); BoxLine(d, b, 0.45, 0.7, 0.8, 0.4); break;
    case Symbol::Sine:
      BoxLine(d, b, 0.2, 0.3, 0.2, 0.8);
      BoxLine(d, b, 0.1, 0.55, 0.8, 0.55);
      Chain(d, b, {{0.2, 0.55}, {0.3, 0.4}, {0.4, 0.4}, {0.6, 0.7}, {0.7, 0.7}, {0.8, 0.55}});
      break;
    case Symbol::Rectangle:
      BoxLine(d, b, 0.2, 0.3, 0.2, 0.8);
      BoxLine(d, b, 0.1, 0.55, 0.8, 0.55);
      Chain(d, b, {{0.2, 0.55}, {0.2, 0.7}, {0.4, 0.7}, {0.4, 0.3}, {0.7, 0.3}, {0.7, 0.55}});
      break;
    case Symbol::Random:
      BoxLine(d, b, 0.2, 0.3, 0.2, 0.8);
      BoxLine(d, b, 0.1, 0.5, 0.8, 0.5);
      // Starts at 0.22 so that the first upright doesn't fall on the axis at 0.2.
      Chain(d, b, {{0.22, 0.5}, {0.22, 0.2}, {0.3, 0.2}, {0.3, 0.8}, {0.35, 0.8}, {0.35, 0.2}, {0.55, 0.2},
                   {0.55, 0.8}, {0.7, 0.8}, {0.7, 0.2}, {0.8, 0.2}});
      break;
    case Symbol::Impulse:
      BoxLine(d, b, 0.2, 0.3, 0.2, 0.8);
      BoxLine(d, b, 0.1, 0.75, 0.8, 0.75);
      Chain(d, b, {{0.2, 0.75}, {0.2, 0.1}, {0.3, 0.1}, {0.3, 0.75}});
      break;
    case Symbol::AD:
      Chain(d, b, {{0.15, 0.5}, {0.3, 0.2}, {0.45, 0.5}});
      BoxLine(d, b, 0.2, 0.4, 0.4, 0.4);
      BoxLine(d, b, 0.2, 0.8, 0.8, 0.2);
      BoxLine(d, b, 0.65, 0.5, 0.65, 0.8);
      Chain(d, b, {{0.6, 0.5}, {0.75, 0.5}, {0.85, 0.6}, {0.85, 0.7}, {0.75, 0.8}, {0.6, 0.8}});
      break;
    case Symbol::External:
      BoxRectangle(d, b, 0.25, 0.25, 0.75, 0.75);
      BoxLine(d, b, 0.5, 0.25, 0.5, 0.4);
      BoxCircle(d, b, 0.5, 0.5, 0.1);
      break;
    case Symbol::Connect: Chain(d, b, {{0.2, 0.4}, {0.5, 0.4}, {0.5, 0.6}, {0.8, 0.6}}); break;
    case Symbol::Params:
      Chain(d, b, {{0.35, 0.25}, {0.45, 0.2}, {0.55, 0.2}, {0.65, 0.25}, {0.65, 0.4}, {0.55, 0.45}, {0.45, 0.45},
                   {0.35, 0.5}, {0.35, 0.6}, {0.45, 0.65}, {0.55, 0.65}, {0.65, 0.6}});
      BoxLine(d, b, 0.45, 0.8, 0.55, 0.8);
      break;
    case Symbol::Mark: Eraser(d, b); break;
    case Symbol::DeleteSource:
      Eraser(d, b);
      BoxText(d, b, "S", 0.4, 0.35);
      break;
  }
}

// Widths go in sixths of the cell: the circle takes the first, the link runs to 1/3, the box to
// 5/6 and the output line to the edge. With sumRight every x becomes 1 - x, so a change on one
// side needs its mirror image on the other. KindPNoGuard has a line straight through in place of
// the box, and KindDA has no output line.
void DrawBlockFrame(Device& d, const UnitBox& b, int code, bool sumRight) {
  // Slightly below the middle: in a cell 60 high the lines run at 31, the circle's centre at 30.
  constexpr double y = 31.0 / 60.0;
  if (!sumRight) {
    BoxCircle(d, b, 1.0 / 12, 0.5, 1.0 / 12);
    if (code == KindPNoGuard) {
      BoxLine(d, b, 1.0 / 6, y, 1.0, y);
      return;
    }
    BoxLine(d, b, 1.0 / 6, y, 1.0 / 3, y);
    BoxRectangle(d, b, 1.0 / 3, 1.0 / 6, 5.0 / 6, 5.0 / 6);
    if (code != KindDA) BoxLine(d, b, 5.0 / 6, y, 1.0, y);
  } else {
    BoxCircle(d, b, 11.0 / 12, 0.5, 1.0 / 12);
    if (code == KindPNoGuard) {
      BoxLine(d, b, 5.0 / 6, y, 0.0, y);
      return;
    }
    BoxLine(d, b, 5.0 / 6, y, 2.0 / 3, y);
    BoxRectangle(d, b, 1.0 / 6, 1.0 / 6, 2.0 / 3, 5.0 / 6);
    if (code != KindDA) BoxLine(d, b, 1.0 / 6, y, 0.0, y);
  }
}

// The code is passed apart from the cell's stored kind, so a caller can ask for the bare frame of
// a cell. Marks, side and frame style still come from the cell.
void DrawBlock(App& app, int col, int row, int code) {
  if (code == KindNone || !ValidCell(col, row)) return;
  Device& d = app.dev;
  const DiagramGeometry& geo = app.geometry;
  const ElementCell& cell = Element(app.diagram, col, row);
  PenKept kept(d);
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  if (cell.marked) {
    SetDrawColor(d, 7);
    SetLineStyle(d, 0, 0, 3);
  }
  // Comes after the mark and overrides its pen, so a cell with a nonzero BlockNo shows its own
  // frame style even while marked.
  if (cell.BlockNo != 0) {
    SetDrawColor(d, cell.frameColor);
    SetLineStyle(d, cell.frameLineStyle, 0, cell.frameThickness);
  }
  // Unzoomed and unrounded on purpose: the frame and symbol boxes are both derived from these and
  // rounded only after the division by the zoom factor.
  const double ux = static_cast<double>(col - 1) * geo.PitchX + geo.GapX - app.view.ScrollX;
  const double uy = static_cast<double>(row - 1) * geo.PitchY + geo.GapY - app.view.ScrollY;
  const double z = app.view.ZoomFactor;
  const UnitBox box{NearestPixel(ux / z), NearestPixel(uy / z), Zoomed(app, geo.CellWidth), Zoomed(app, geo.CellHeight)};
  if (code == kFrameOnlyCode) {
    SetFillStyle(d, 1, GetBackColor(d));
    // Wipes what the cell showed before, one pixel inside its edges, in the background colour.
    FillBar(d, box.x0 + 1, box.y0 + 1, box.x0 + box.width - 1, box.y0 + box.height - 1);
  }
  DrawBlockFrame(d, box, code, cell.sumRight != 0);
  int style, pattern, thickness;
  GetLineSettings(d, style, pattern, thickness);
  // The symbol keeps the frame's thickness but goes back to style 0, so a frame's line style
  // doesn't break up its short strokes.
  SetLineStyle(d, 0, 0, thickness);
  // The symbol fills the box drawn by DrawBlockFrame. In a cell 60 wide it spans 20 to 50, or 10
  // to 40 with the circle on the right.
  const double left = ux - (cell.sumRight ? geo.CellWidth / 6.0 : 0.0) + geo.CellWidth / 3.0;
  const UnitBox symbolBox{NearestPixel(left / z), NearestPixel((uy + geo.CellHeight / 6.0) / z),
                          Zoomed(app, geo.CellWidth * 3.0 / 6.0), Zoomed(app, geo.CellHeight * 4.0 / 6.0)};
  DrawSymbol(d, symbolBox, BlockSymbol(code));
  // PenKept restores only colour and line, so the fill settings go back by hand.
  SetFillStyle(d, fillPattern, fillColor);
}

void DrawSource(App& app, int col, int row, int kind) {
  if (kind == SignalNone || !ValidCell(col, row)) return;
  Device& d = app.dev;
  const DiagramGeometry& geo = app.geometry;
  PenKept kept(d);
  if (Signal(app.diagram, col, row).marked) {
    SetDrawColor(d, 13);
    SetLineStyle(d, 0, 0, 3);
  }
  // Made 0 or 1 because it is added to the column. A source sits in the gap on its block's input
  // side: with a pitch of 100, the source of column 2 starts at 100, or at 200 when the input is
  // on the right.
  const int sumRight = Element(app.diagram, col, row).sumRight ? 1 : 0;
  const UnitBox box{ViewX(app, static_cast<double>(col - 1 + sumRight) * geo.PitchX),
                    ViewY(app, static_cast<double>(row - 1) * geo.PitchY + geo.GapY), Zoomed(app, geo.GapX),
                    Zoomed(app, geo.CellHeight)};
  BoxRectangle(d, box, 0.25, 0.25, 0.75, 0.75);
  // The stub points to the block: leftwards from the gap on its right, rightwards from the gap on
  // its left.
  if (sumRight) BoxLine(d, box, 0.25, 0.5, 0.0, 0.5);
  else BoxLine(d, box, 0.75, 0.5, 1.0, 0.5);
  // The inner half of the gap box, matching the rectangle from 0.25 to 0.75 drawn above.
  const UnitBox symbolBox{box.x0 + Zoomed(app, geo.GapX / 4.0), box.y0 + Zoomed(app, geo.CellHeight / 4.0),
                          Zoomed(app, geo.GapX * 2.0 / 4.0), Zoomed(app, geo.CellHeight * 2.0 / 4.0)};
  DrawSymbol(d, symbolBox, SourceSymbol(kind));
}

// The usual mark colour, the same as for sources; ToggleConnectionMark goes past this function to
// paint in the background colour.
void DrawConnection(App& app, int n) { DrawConnectionIn(app, n, 13); }

void DrawSumSideButton(App& app) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf, h = app.shell.PaletteRow;
  const int32_t top = app.geometry.AreaTop + 5 * h;
  // The frame for the other side is a mirror image, so the old one has to be cleared before the
  // new one is drawn.
  ClearBox(app, 1, top + 1, s - 2, top + h - 1);
  // The frame takes the middle 60 percent of the row: with a row height of 50 it runs from 10 to
  // 40.
  const UnitBox box{0, top + NearestPixel(0.2 * h), s, NearestPixel(0.6 * h)};
  DrawBlockFrame(d, box, kFrameOnlyCode, app.diagram.DefaultSumRight != 0);
}

void DrawPalette(App& app) {
  Device& d = app.dev;
  const int page = app.shell.PalettePage;
  const int32_t s = app.shell.PaletteHalf, h = app.shell.PaletteRow, top = app.geometry.AreaTop;
  for (int row = 1; row <= 7; ++row) {
    for (int half = 0; half < 2; ++half) {
      const ButtonLook look = PaletteLook(page, row, half == 1);
      // Row 3 on the right, with s 40 and h 50, starts at x 40 and 100 below the top of the area.
      const UnitBox box{half * s, top + (row - 1) * h, s, h};
      switch (look.kind) {
        case Button::Symbol: DrawSymbol(d, box, look.symbol); break;
        case Button::Kind6Frame: DrawBlockFrame(d, box, KindPNoGuard, false); break;
        case Button::SumSide: DrawSumSideButton(app); break;
        case Button::Plain:
        case Button::Empty: break;
      }
    }
  }
  // The title below the page button; blanks in the background colour wipe the previous one.
  const int32_t tx = s / 3 + NearestPixel(s / 10.0), ty = 2 * top + 8 * h + NearestPixel(h / 10.0);
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  SetFillStyle(d, 1, GetBackColor(d));
  OutTextXY(d, tx, ty, std::string(18, ' '));
  SetFillStyle(d, fillPattern, fillColor);
  OutTextXY(d, tx, ty, page == 2 ? "Signale" : "Systeme");
}

// Rebuilds the drawn path as a list of points from output over corners to input and tests each
// segment in turn. It works in zoomed pixels relative to the diagram area, so the result depends
// on the current scroll and zoom.
bool HitConnection(App& app, int n, int32_t x, int32_t y) {
  const Diagram& g = app.diagram;
  if (n < 1 || n > g.ConnectionCount || n > kMaxConnections) return false;
  const Connection& c = g.connections[n];
  if (!ValidCell(c.fromCol, c.fromRow) || !ValidCell(c.toCol, c.toRow)) return false;
  const DiagramGeometry& geo = app.geometry;
  const int64_t px = static_cast<int64_t>(x) - geo.AreaLeft, py = static_cast<int64_t>(y) - geo.AreaTop;
  // The tolerance is in screen pixels and doesn't change with the zoom: a MaxX of 1023 gives 10.
  const int64_t t = MaxX(app.dev) / 100;
  // Two places more than there can be corners, for the output and the input point.
  PixelPoint points[kMaxCorners + 2];
  int count = 0;
  points[count++] = InArea(app, OutputPoint(geo, app.view, c.fromCol, c.fromRow, Element(g, c.fromCol, c.fromRow).sumRight));
  for (const CornerPoint& corner : c.corners) {
    if (corner.col == 0) break;
    points[count++] = InArea(app, CornerPixel(geo, app.view, corner));
  }
  points[count++] = InArea(app, InputPoint(geo, app.view, c.toCol, c.toRow, Element(g, c.toCol, c.toRow).sumRight));
  for (int i = 0; i + 1 < count; ++i)
    if (SegmentHit(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, px, py, t)) return true;
  return false;
}

// Where connections overlap, the one with the lowest number wins and the others stay as they are.
bool ToggleConnectionMark(App& app, int32_t x, int32_t y) {
  Diagram& g = app.diagram;
  for (int n = 1; n <= g.ConnectionCount && n <= kMaxConnections; ++n) {
    if (!HitConnection(app, n, x, y)) continue;
    Device& d = app.dev;
    const DiagramGeometry& geo = app.geometry;
    HidePointer(app);
    {
      // The inner scope ends before ShowPointer, so the settings kept here are released before the
      // pointer comes back.
      KeptSettings kept(d, KeptSettings::View);
      SetViewPort(d, geo.AreaLeft, geo.AreaTop, geo.AreaRight, geo.AreaBottom, true);
      Connection& c = g.connections[n];
      if (c.marked) {
        // Painting the marked pen over itself in the background colour takes the thick line away;
        // an xor pass would leave it black.
        DrawConnectionIn(app, n, app.shell.backColorIndex);
        SetWriteMode(d, 0);
        // Cleared only after the background pass: DrawConnectionIn picks the thick pen and the
        // passed colour from this flag, and without it would draw the ordinary thin line and wipe
        // nothing.
        c.marked = 0;
        DrawConnection(app, n);
      } else {
        // The thick solid pen covers the thin line already there, so nothing has to be erased
        // first.
        c.marked = 1;
        DrawConnection(app, n);
      }
    }
    ShowPointer(app, app.mouse.x, app.mouse.y);
    return true;
  }
  return false;
}

}  // namespace tavo
