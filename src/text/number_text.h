// Numbers as text for the command line's tables.
#pragma once

#include <string>

namespace tavo {

// v with `significant` digits in the style of printf's "%.{significant}g" (the C locale), appended
// to out. std::to_chars gives the same characters at a fraction of printf's cost.
void AppendGeneralNumber(std::string& out, double v, int significant);

}  // namespace tavo
