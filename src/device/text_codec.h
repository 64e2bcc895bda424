// The program keeps its texts as Windows-1252 bytes; Qt wants Unicode.
#pragma once

#include <string>

class QString;

namespace tavo {

QString FromCp1252(const std::string& bytes);
// Characters without a Windows-1252 code become '?'.
std::string ToCp1252(const QString& text);

}  // namespace tavo
