// The screen device: an emulated graphics device that paints the host's raster surface.
// Coordinates are viewport-relative pixels unless a function says otherwise. Rectangles given by two
// corners exclude the second one; lines do not paint their end pixel. Colours are ColorIndex values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/input_state.h"

namespace tavo {

using Rgb = uint32_t;  // 0x00RRGGBB

constexpr std::array<Rgb, 16> kColorTable = {
    0x000000, 0x0000FF, 0x008000, 0x008080, 0x800080, 0xFF00FF, 0x800000, 0xC0C0C0,
    0x808080, 0x000080, 0x00FF00, 0x00FFFF, 0xFF0000, 0xC0C0C0, 0xFFFF00, 0xFFFFFF};

enum class FillStyle : uint8_t { None, Solid, Horizontal, ForwardDiagonal, BackwardDiagonal, CrossHatch };
enum class LineStyle : uint8_t { Solid = 0, Dotted = 1, DashDot = 2, Dashed = 3, DashDotDot = 4 };

struct Viewport {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool clip = false;
  bool operator==(const Viewport&) const = default;
};

struct SavedRegion {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // surface coordinates, second corner exclusive
  bool present = false;
  int count = 0;
  int32_t width = 0, height = 0;
  std::vector<Rgb> pixels;  // width * height, row by row
  // Surface position of the buffer: the recorded rectangle as far as it lay on the surface when the
  // buffer was made, so a rectangle reaching off the surface never costs more than the surface.
  int32_t bufferX = 0, bufferY = 0;
};

struct DeviceState {
  bool drawingActive = true;
  int32_t curX = 0, curY = 0;
  Viewport viewport;
  Rgb drawColor = 0x000000;
  Rgb backColor = 0xFFFFFF;
  Rgb fillColor = 0xFFFFFF;
  FillStyle fillStyle = FillStyle::None;
  int recordedPattern = 1;
  Rgb recordedFillColor = 0xFFFFFF;
  LineStyle lineStyle = LineStyle::Solid;
  int32_t thickness = 1;
  int writeMode = 0;  // 0 copy, 1 xor, 2 or-not, 3 and-not, 4 not
  std::string fontFace = "Times New Roman";
  int16_t textDirection = 0;
  int16_t charSize = 11;
  int16_t justifyH = 0, justifyV = 0;
  SavedRegion region;
  int32_t maxX = 0, maxY = 0;  // published by InitScreen
};

// The font last used for text, kept by the text code.
struct FontCache;
struct SimulatedCard;

// A box of the surface whose pixels a caller wants to know untouched: while watched, every change
// that reaches into it sets painted; while recording, the changes widen the box instead. Lets a
// text that is written again and again be left alone while the screen still shows it.
struct PaintWatch {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // second corner exclusive
  bool painted = true;
  bool recording = false;
};

// Receives what the device paints, in surface pixels and colour indices, while a picture is also
// copied as vectors (the diagram for worksheets). Clipping is left to the receiver.
class DeviceTrace {
 public:
  virtual ~DeviceTrace() = default;
  virtual void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour, int style, int thickness) = 0;
  virtual void Circle(int64_t cx, int64_t cy, int64_t r, int colour, int thickness) = 0;
  // Horizontal text (Windows-1252) whose cell, h pixels high, has its top-left corner at (x, y).
  virtual void Text(int64_t x, int64_t y, int64_t h, const std::string& text) = 0;
};

struct Device {
  Host* host = nullptr;
  InputState input;
  DeviceState st;
  std::shared_ptr<FontCache> fonts;
  std::shared_ptr<SimulatedCard> card;  // behind the converter ports; none: they read 0
  DeviceTrace* trace = nullptr;          // none: nothing is copied
  std::array<PaintWatch*, 4> watches{};  // told of every change; empty slots are null
};

// Binds the device to its host and applies the window-creation state.
void AttachDevice(Device& d, Host& host);

// Colour table and its way back (192,192,192 gives 7; unknown values give 1).
Rgb ColorOf(int index);
int IndexOfColor(Rgb rgb);

void InitScreen(Device& d);
void ClearScreen(Device& d);
void BlankScreen(Device& d);
void ShowSettingsPanel(Device& d);
int GetScreenMode(Device& d);
int32_t MaxX(Device& d);
int32_t MaxY(Device& d);

void SetDrawColor(Device& d, int index);
void SetBackColor(Device& d, int index);
int GetDrawColor(Device& d);
int GetBackColor(Device& d);
void SetFillStyle(Device& d, int pattern, int colorIndex);
void GetFillSettings(Device& d, int& pattern, int& colorIndex);
void SetLineStyle(Device& d, int style, int pattern, int thickness);
void GetLineSettings(Device& d, int& style, int& pattern, int& thickness);
void SetWriteMode(Device& d, int mode);

void MoveTo(Device& d, int32_t x, int32_t y);
void MoveRel(Device& d, int32_t dx, int32_t dy);
void LineTo(Device& d, int32_t x, int32_t y);
void DrawLine(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawRectangle(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void FillBar(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawCircle(Device& d, int32_t x, int32_t y, uint16_t radius);
void Invert_Range(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

void SetTextStyle(Device& d, int font, int direction, int size);
struct TextSettings {
  int font = 1, direction = 0, size = 11, horizontal = 0, vertical = 0;
};
TextSettings GetTextSettings(Device& d);
// Restores what GetTextSettings reported (font, direction, size and justification).
void SetTextSettings(Device& d, const TextSettings& t);
void SetTextJustify(Device& d, int horizontal, int vertical);
int32_t TextWidth(Device& d, const std::string& text);
int32_t TextHeight(Device& d, const std::string& text);
void OutTextXY(Device& d, int32_t x, int32_t y, const std::string& text);
void OutText(Device& d, const std::string& text);

void SetViewPort(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clip);
Viewport GetViewSettings(Device& d);
void ClearViewPort(Device& d);

// SaveRegion is RegionRect, RegionAlloc, RegionGrab; one region at a time.
int RegionRect(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RegionAlloc(Device& d, int& handle, int size);
void RegionGrab(Device& d, int32_t x1, int32_t y1, int handle, int32_t y2, int32_t x2);
void SaveRegion(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RestoreRegion(Device& d, int32_t x, int32_t y, int mode, int handle);
void RegionFree(Device& d, int handle, int size);

void Delay(Device& d, uint16_t milliseconds);
void ProcessEvents(Device& d);
void ErrorPopup(Device& d, const std::string& message);

// The converter card's ports. Without a card every port reads 0 and writes go nowhere; with the
// simulated card (simulated_card.h) it answers, its plant advanced by the host's tick counter.
uint8_t ReadConverterPort(Device& d, int port);
void WriteConverterPort(Device& d, int port, uint8_t value);
// Puts the simulated card behind the ports, its lags with the time constant in seconds. A card
// already there with the same time constant is kept as it is (its mode register stays set).
void UseSimulatedCard(Device& d, double timeConstant);
void UseNoCard(Device& d);
void Tone(Device& d, int pitch);
void SetPaletteEntry(Device& d, int index, int colour);
void CloseGraphics(Device& d);

// Operations kept for the callers' sake; they have no effect on this device.
struct PaletteRecord {
  uint8_t size = 16;
  std::array<int8_t, 16> colors{};
};
struct PolygonPoint {
  int32_t x = 0, y = 0;
};
void GetPalette(Device& d, PaletteRecord& palette);
void SetCharScale(Device& d, int16_t multX, int16_t divX, int16_t multY, int16_t divY);
void FillPolygon(Device& d, int count, const PolygonPoint* points);

// Adds a watch to the device's few slots; false when they are all taken. A watch must be removed
// before it goes.
bool WatchPaint(Device& d, PaintWatch& watch);
void UnwatchPaint(Device& d, PaintWatch& watch);

// Direct pixel access in surface coordinates, for tests and the few raster tricks of the shell.
// Pixels off the surface read as black.
Rgb GetPixel(Device& d, int32_t x, int32_t y);

// The colour BlankScreen and ShowSettingsPanel fill the surface with (the host's window face).
constexpr Rgb kWindowFaceColor = 0xF0F0F0;

// The font the text operations use: its pixel size (the character size in points at 96 dpi) and
// the family the host's font system resolved it to.
int32_t FontPixelSize(Device& d);
std::string ResolvedFontFamily(Device& d);

// Shared by the device's own implementation files.
namespace device_detail {
// A rectangle in surface pixels; the second corner is exclusive. 64-bit so that viewport offsets
// added to 32-bit coordinates never overflow.
struct Box {
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return x2 <= x1 || y2 <= y1; }
};
// The surface, or with clipping on the surface cut to the viewport.
Box PaintArea(Device& d, bool viewportClip);
// Tells the host and the watches that the pixels of the box changed; the box is cut to the surface.
void ReportChange(Device& d, const Box& changed);
// Paints box within area with colour in the given style (nothing for FillStyle::None).
void PaintFill(Device& d, const Box& box, const Box& area, FillStyle style, Rgb colour);
}  // namespace device_detail

}  // namespace tavo
