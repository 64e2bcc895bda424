// How the objects of the block diagram look on the screen: blocks, sources, connections and the
// palette symbols; the hit test on connections and the mark toggle built on it.
#pragma once

#include <cstdint>

namespace tavo {

struct App;
struct Device;
struct UnitBox;

// The code that erases a cell and draws only the frame of a block.
constexpr int kFrameOnlyCode = 999;

// The line drawings of the symbol table, in unit coordinates of a box.
enum class Symbol {
  None, PT1, P, I, DeadTime, D, PID, SampleHold, DA, ILimited, PI, PD, TwoPoint, BandPass, BandStop,
  BacklashLeft, BacklashRight, Sine, Rectangle, Random, Impulse, AD, External, Connect, Params, Mark,
  DeleteSource
};
Symbol BlockSymbol(int code);
Symbol SourceSymbol(int kind);
void DrawSymbol(Device& d, const UnitBox& box, Symbol symbol);
// The block frame for code in a cell box: summation circle, input line, box and output line.
void DrawBlockFrame(Device& d, const UnitBox& cell, int code, bool sumRight);

// The three take the viewport set to the diagram area (coordinates relative to its corner).
void DrawBlock(App& app, int col, int row, int code);
void DrawSource(App& app, int col, int row, int kind);
void DrawConnection(App& app, int n);

// The symbols and title of the current palette page (screen coordinates).
void DrawPalette(App& app);
// The summation-side button (page 1 and 3, row 6 left) for the current DefaultSumRight.
void DrawSumSideButton(App& app);

// Whether the screen point (x, y) lies on connection n, within MaxX div 100 pixels.
bool HitConnection(App& app, int n, int32_t x, int32_t y);
// Toggles the mark of the first connection hit at the screen point and redraws it; false if none.
bool ToggleConnectionMark(App& app, int32_t x, int32_t y);

}  // namespace tavo
