/*
 * Cuts blanks by narrowing a view, copying nothing, so the caller's text must outlive the result;
 * text of blanks alone, or empty text, gives an empty view.
 */
#include "text/text_trim.h"

namespace tavo {

std::string_view TrimLeft(std::string_view s, std::string_view blanks) {
  const size_t first = s.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

std::string_view TrimRight(std::string_view s, std::string_view blanks) {
  const size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

std::string_view Trim(std::string_view s, std::string_view blanks) { return TrimRight(TrimLeft(s, blanks), blanks); }

}  // namespace tavo
