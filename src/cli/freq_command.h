// `tavo-cli freq`: the frequency response of a diagram as CSV, through the same model builder,
// frequ.dat and sweep as the window's "Grafik G(jw)"; the window's three plots as PNG and the
// numbered scripts, drawn by tavo-pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frequency/frequency_sweep.h"

namespace tavo {

// The swept response, as the window hands it to its plots.
struct FreqPictures {
  const ResponseTable* table = nullptr;
  int32_t pointCount = 0;
  PlotRanges ranges;
  float unitFactor = 6.2831855f;
  std::string pngPrefix;  // PREFIX-locus.png, PREFIX-magnitude.png, PREFIX-phase.png; empty: none
  bool scripts = false;   // TAV_OK, TAV_BA, TAV_BP scripts into the current directory
  std::string svgPrefix;  // PREFIX-locus.svg, ...; empty: none
  bool handout = false;   // captions with units, equal locus scales with -1 marked
  std::string title;      // the handout's title (Windows-1252); empty: none
};
// Draws and writes the files; false after the reason was reported on stderr.
using FreqPicturesFn = std::function<bool(FreqPictures&)>;

constexpr int32_t kFreqPictureWidth = 1280;
constexpr int32_t kFreqPictureHeight = 1024;

// True when the words ask for pictures or scripts (--png, --script): tavo-cli hands such a command
// to tavo-pictures.
bool FreqWantsPictures(const std::vector<std::string>& args);

// args are the words after "freq". Returns the process exit code. pictures draws the plots after
// the CSV is written; without it --png and --script are refused.
int RunFreqCommand(const std::vector<std::string>& args, const FreqPicturesFn& pictures = nullptr);

}  // namespace tavo
