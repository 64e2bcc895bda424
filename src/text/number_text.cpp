#include "text/number_text.h"

#include <charconv>

namespace tavo {

void AppendGeneralNumber(std::string& out, double v, int significant) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant);
  out.append(buf, end);
}

}  // namespace tavo
