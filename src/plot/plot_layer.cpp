/*
 * Picks the target of plot output from the layer's script flags and its sinks, and numbers the
 * layers of a recorded script.
 */
#include "plot/plot_layer.h"

#include <cassert>

namespace tavo {

bool ScriptOutput(const PlotLayer& layer) { return layer.ScriptRecording || layer.ScriptConversion; }

PlotTextMetrics& ScriptMetrics(PlotLayer& layer) {
  if (layer.metrics) return *layer.metrics;
  assert(layer.screen && "a plot without a screen needs layer.metrics");
  return *layer.screen;
}

PlotSink& ActiveSink(PlotLayer& layer) {
  // With a script flag set but no script sink, output is discarded rather than sent to the screen.
  if (ScriptOutput(layer) && layer.scriptSink) return *layer.scriptSink;
  if (!ScriptOutput(layer) && layer.screen) return *layer.screen;
  layer.discard.metrics = &ScriptMetrics(layer);
  return layer.discard;
}

void StartScriptLayer(PlotLayer& layer) {
  if (!layer.ScriptRecording || !layer.scriptSink) return;
  ++layer.layerCount;
  layer.scriptSink->BeginLayer(std::to_string(layer.layerCount));
}

}  // namespace tavo
