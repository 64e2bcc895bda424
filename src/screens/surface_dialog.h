// The viewer's parameter dialog ("p") and its one-line editor.
//
// The editor, per key (extended keys arrive as 0 and a second code):
//
//   printable   the first one replaces the old text, when it is the field's first key; then it is
//               inserted at the cursor (insert mode, while shorter than the width) or overwrites
//               the character under the cursor
//   Backspace   deletes before the cursor        Delete (0, 83)  deletes under the cursor
//   Home / End  (0, 71 / 79) to the first character / the end
//   left/right  (0, 75 / 77) move; right at the end adds a blank while shorter than the width
//   Insert      (0, 82) toggles insert mode, which is on when the field starts
//   Return      ends the input                   Esc  ends it and keeps the old value
//
// A field's first key that is not printable means the user edits the old text: the next printable
// character is then inserted, not a replacement of everything.
//
// Accepted values: curves 2..100, each end -10..10. A refused entry rings the bell on the console
// and the field is edited again. The second end of a range may not equal the first; reversed ends
// are swapped before the grid is computed, so the rectangle of the s-plane is the one the user
// named; a pair left equal (by Esc) falls back to the pair the dialog started with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "view/surface_view.h"

namespace tavo {

struct App;
struct Device;

// The grid parameters the dialog edits; regrid computes and normalizes the grid anew for them and
// updates the scene's ranges (false when the files failed).
struct SurfaceGridParameters {
  int32_t n = 2;
  long double x1 = -4, x2 = 0, y1 = 0, y2 = 4;
};
using RegridFn = std::function<bool(const SurfaceGridParameters&, SurfaceScene&)>;

// How a field's input ended.
enum class FieldEnd { Return, Escape, Closed };

// Where and how a field is shown: its text at (x, y) (the text's lower left), at most width
// characters, erased in eraseColour, written in textColour.
struct EditField {
  int32_t x = 0, y = 0;
  int eraseColour = 7, textColour = 0;
  int width = 4;
};

// Edits text in place until Return, Esc (text restored) or a close request of the window.
FieldEnd EditText(Device& d, const EditField& field, std::string& text);

// An integer in low..high, or a real with a point as the decimal separator; blanks are dropped
// before the conversion. A refused value rings the bell and edits again. value changes only with
// an accepted Return. False when the window was closed.
bool EditNumber(Device& d, const EditField& field, int32_t& value, int32_t low, int32_t high);
bool EditReal(Device& d, const EditField& field, long double& value, long double low, long double high);

// The text a field starts with: the value in at most width characters where it fits (fixed point,
// up to 3 decimals, trailing zeros dropped).
std::string FieldText(long double value, int width);

// Limits of the dialog.
constexpr int32_t kDialogLeastCurves = 2, kDialogMostCurves = 100;
constexpr long double kDialogLeastEnd = -10, kDialogMostEnd = 10;
constexpr const char* kDialogWaitText = "EINEN MOMENT BITTE !!";

// Shows the values, edits them field by field, then computes the grid anew through regrid (which
// updates the scene) and restores the screen under the box. A dialog whose region cannot be saved
// does nothing. Returns false when the window was closed in a field (nothing is computed then).
bool RunSurfaceParameterDialog(App& app, SurfaceScene& scene, SurfaceGridParameters& grid, const RegridFn& regrid);

}  // namespace tavo
