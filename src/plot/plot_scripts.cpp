#include "plot/plot_scripts.h"

#include <cctype>
#include <system_error>

#include "plot/plot_layer.h"

namespace tavo {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string NextPlotScriptName(const std::string& base, const std::filesystem::path& directory) {
  const std::string stem = base.substr(0, 6);
  const std::string upperStem = Upper(stem);
  // The highest number wins rather than the last name a directory search happens to return, so an
  // existing script is never overwritten.
  long long highest = -1;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Upper(it->path().filename().string());
    if (name.size() < upperStem.size() + 4 || name.compare(0, upperStem.size(), upperStem) != 0 ||
        name.compare(name.size() - 4, 4, ".SCR") != 0)
      continue;
    const std::string middle = name.substr(upperStem.size(), name.size() - 4 - upperStem.size());
    if (middle.empty() || middle.size() > 9) continue;
    bool digits = true;
    for (char c : middle) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) continue;
    highest = std::max(highest, std::stoll(middle));
  }
  return stem + std::to_string(highest + 1) + ".SCR";
}

bool OpenPlotScript(PlotLayer& layer, const std::string& base, const std::filesystem::path& directory) {
  if (layer.scriptFile.is_open()) ClosePlotScript(layer);
  layer.fileError.clear();
  layer.scriptPath = directory / NextPlotScriptName(base, directory);
  layer.scriptFile.open(layer.scriptPath, std::ios::binary | std::ios::trunc);
  if (!layer.scriptFile.is_open()) {
    layer.fileError = "Datei " + layer.scriptPath.string() + " kann nicht angelegt werden.";
    layer.ScriptRecording = false;
    return false;
  }
  layer.scriptSink.emplace(layer.scriptFile, ScriptMetrics(layer), layer.AcadDialect);
  layer.ScriptRecording = true;
  layer.layerCount = 0;
  return true;
}

bool ClosePlotScript(PlotLayer& layer) {
  bool ok = true;
  if (layer.scriptFile.is_open()) {
    layer.scriptFile.close();
    ok = !layer.scriptFile.fail();
    if (!ok) layer.fileError = "Fehler beim Schreiben von " + layer.scriptPath.string() + ".";
  }
  layer.scriptFile.clear();
  layer.scriptSink.reset();
  layer.ScriptRecording = false;
  return ok;
}

}  // namespace tavo
