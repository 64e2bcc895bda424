/*
 * Measures text without a screen: the character width is rounded before multiplying, so size 11
 * gives 8 pixels per character.
 */
#include "plot/plot_sink.h"

namespace tavo {

const char* LineTypeName(PlotLineType type) { return type == PlotLineType::Dotted ? "PUNKT" : "AUSGEZOGEN"; }

int32_t FixedTextMetrics::TextWidth(const std::string& text) {
  return static_cast<int32_t>(text.size()) * RoundHalfEven(size_ * 0.75);
}

int32_t FixedTextMetrics::TextHeight(const std::string&) { return RoundHalfEven(size_ * 1.5); }

}  // namespace tavo
