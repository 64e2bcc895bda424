#include "plot/plot_scripts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "plot/plot_layer.h"
#include "text/cp1252_text.h"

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
    // Longer numbers count too (as the highest there can be), so they are never written over.
    if (middle.empty() || middle.size() > 18) continue;
    bool digits = true;
    for (char c : middle) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) continue;
    highest = std::max(highest, std::min(std::stoll(middle), kMaxPlotScriptNumber));
  }
  if (highest >= kMaxPlotScriptNumber) return {};
  return stem + std::to_string(highest + 1) + ".SCR";
}

bool OpenPlotScript(PlotLayer& layer, const std::string& base, const std::filesystem::path& directory) {
  if (layer.scriptFile.writing()) ClosePlotScript(layer);
  layer.fileError.clear();
  layer.ScriptRecording = false;
  // The name is claimed by creating it, so a run beside this one takes the next number; the script
  // itself replaces the empty file when it is complete.
  std::string name;
  for (int tries = 0; tries < 1000; ++tries) {
    name = NextPlotScriptName(base, directory);
    if (name.empty()) {
      layer.fileError = "Keine Nummer f\xFCr " + base.substr(0, 6) + "*.SCR mehr frei (h\xF6" "chstens " +
                        std::to_string(kMaxPlotScriptNumber) + ").";
      return false;
    }
    layer.scriptPath = directory / name;
    const int fd = ::open(layer.scriptPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST) {
      layer.fileError = "Datei " + layer.scriptPath.string() + " kann nicht angelegt werden: " +
                        Utf8ToCp1252(std::strerror(errno));
      return false;
    }
  }
  if (!layer.scriptFile.open(layer.scriptPath.string())) {
    ::unlink(layer.scriptPath.c_str());
    layer.fileError = Utf8ToCp1252(layer.scriptFile.error());
    return false;
  }
  layer.scriptSink.emplace(layer.scriptFile.stream(), ScriptMetrics(layer), layer.AcadDialect);
  layer.ScriptRecording = true;
  layer.layerCount = 0;
  return true;
}

bool ClosePlotScript(PlotLayer& layer) {
  bool ok = true;
  if (layer.scriptFile.writing()) {
    ok = layer.scriptFile.commit();
    if (!ok) {
      ::unlink(layer.scriptPath.c_str());  // the empty file that claimed the number
      layer.fileError = Utf8ToCp1252(layer.scriptFile.error());
    }
  }
  layer.scriptSink.reset();
  layer.ScriptRecording = false;
  return ok;
}

}  // namespace tavo
