// Blanks cut off fixed-width fields, labels and message lines.
#pragma once

#include <string_view>

namespace tavo {

// Without the leading and trailing characters of blanks (a space unless told otherwise).
std::string_view Trim(std::string_view s, std::string_view blanks = " ");
std::string_view TrimLeft(std::string_view s, std::string_view blanks = " ");
std::string_view TrimRight(std::string_view s, std::string_view blanks = " ");

}  // namespace tavo
