// Windows-1252, the byte text the program keeps, and its Unicode code points, without a toolkit.
#pragma once

#include <string>

namespace tavo {

// The Unicode code point of a Windows-1252 byte; the five undefined bytes map to themselves, as
// Latin-1 would read them.
char16_t Cp1252CodePoint(unsigned char byte);
// The byte for a code point, '?' when Windows-1252 has none.
char Cp1252Byte(char16_t codePoint);
// The bytes as UTF-8, for consoles and files read by other programs.
std::string Cp1252ToUtf8(const std::string& bytes);
// UTF-8 (the system's error texts) as Windows-1252; what it cannot hold, or no valid UTF-8, is '?'.
std::string Utf8ToCp1252(const std::string& text);

}  // namespace tavo
