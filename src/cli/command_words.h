// The words of one tavo-cli command: a diagram file and options that take one value each, read the
// same way by every command, with German messages on stderr.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace tavo {

struct ValueOption {
  const char* name;  // "--in"
  // Takes the option's value; false when the value cannot be used.
  std::function<bool(const std::string& value)> take;
};

// Reads FILE and the options; "--help" writes usage (Windows-1252) to stdout. -1 when the words are
// fine and the command may run, otherwise its exit status.
int ReadCommandWords(const std::vector<std::string>& args, const std::string& command, const char* usage,
                     const std::vector<ValueOption>& options, std::string& file);

// The words without every flag (an option without a value) named flag; found tells whether there
// was one. The word after any other option is its value and is kept as it is.
std::vector<std::string> WithoutFlag(const std::vector<std::string>& args, const char* flag, bool& found);

// "tavo-cli COMMAND: " and the Windows-1252 text as UTF-8, one line on stderr.
void SayFor(const std::string& command, const std::string& text);
// The program's own message without the command's name, one line on stderr.
void SayPlain(const std::string& text);

// "C,R" as a cell; false when it is not two integers with a comma between them.
bool ParseCellText(const std::string& text, CellRef& cell);
// "L,R" as two texts for the settings panel's conversion.
bool SplitPairText(const std::string& text, std::string& first, std::string& second);
// "hz" (2 pi as a single) or "rad" (1.0): the frequency unit factor.
bool ParseUnitText(const std::string& text, float& unitFactor);

}  // namespace tavo
