// The element catalogue: what the parameter window shows for every kind of block and source,
// which cell field each number field edits, and the number rules of its fields.
#pragma once

#include <string>

namespace tavo {

// One row of a catalogue. Targets name the cell field a number field edits: 1, 2 or 3 for param1..3,
// 0 for a hidden field.
struct CatalogueEntry {
  int kind = 0;
  const char* title = "";
  const char* label1 = "";
  int target1 = 1;
  const char* label2 = nullptr;
  int target2 = 0;
  const char* label3 = nullptr;
  int target3 = 0;
};

// Null for kinds without a dialog (D/A block, A/D source) and for unknown codes. The step source's
// title is completed with its number by ShowSourceDialog.
const CatalogueEntry* ElementCatalogue(int kind);
const CatalogueEntry* SourceCatalogue(int kind);

// The value as the window shows it: 10 decimals in 14 places, or engineering form (" E" and an
// exponent that is a multiple of 3) below 0.001 and above 10000 in magnitude.
std::string ParamNumberText(double value);

// Reads a field's whole text: upper case, an exponent after the first "E" (at most 6 characters,
// blanks removed, magnitude at most 100), a mantissa of at most 14 characters completed with "."
// and "0" where it stops being a number. False when the text cannot be taken.
bool ParseParamText(const std::string& text, double& value);

// A key release in a number field: the value follows the text; a text that cannot be taken loses
// the character before the cursor (0-based) and the value stays.
void ParamFieldKeyUp(std::string& text, int& cursor, double& value);

}  // namespace tavo
