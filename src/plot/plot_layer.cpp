#include "plot/plot_layer.h"

namespace tavo {

bool ScriptOutput(const PlotLayer& layer) { return layer.ScriptRecording || layer.ScriptConversion; }

}  // namespace tavo
