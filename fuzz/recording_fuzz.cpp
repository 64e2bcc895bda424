// Feeds arbitrary bytes to the conversion of a recorded time plot, as "TVCRTSCR.tmp" holds them on
// disk after a run: the first bytes choose the time window and the y factor, the rest is the
// recording. The conversion reads what this run recorded from its own handle and writes the
// script whole; it may refuse, but must neither crash nor leave its temporary files behind.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "plot/plot_layer.h"
#include "plot/time_script.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/tavo_recording_fuzz_XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

float Take(const uint8_t*& data, size_t& size) {
  float v = 0;
  if (size >= sizeof v) {
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    size -= sizeof v;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo;
  const float tStart = Take(data, size), tEnd = Take(data, size), yFactor = Take(data, size);
  FixedTextMetrics metrics(799, 599);
  PlotLayer layer;
  layer.metrics = &metrics;
  const std::filesystem::path temp = Folder() / kTimeScriptTempName, script = Folder() / "fuzz.scr";
  if (!layer.timeTemp.open(temp.string(), FileUse::Scratch)) std::abort();
  layer.timeTemp.append(data, size);
  if (!CloseTimeScriptTemp(layer)) std::abort();
  if (ConvertTimeScript(layer, script, tStart, tEnd, yFactor) && !std::filesystem::exists(script)) __builtin_trap();
  if (layer.ScriptConversion) __builtin_trap();
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder())) ++entries;
  if (entries > 2) __builtin_trap();  // the recording and the script, no temporary file
  return 0;
}
