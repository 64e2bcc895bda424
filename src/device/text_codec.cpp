/*
 * Converts unit by unit in both directions, one byte to one UTF-16 unit, so a character held as a
 * surrogate pair becomes two bytes.
 */
#include "device/text_codec.h"

#include <QString>

#include "text/cp1252_text.h"

namespace tavo {

QString FromCp1252(const std::string& bytes) {
  QString s;
  s.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char c : bytes) s.append(QChar(Cp1252CodePoint(c)));
  return s;
}

std::string ToCp1252(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) out.push_back(Cp1252Byte(ch.unicode()));
  return out;
}

}  // namespace tavo
