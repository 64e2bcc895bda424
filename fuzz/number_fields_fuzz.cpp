// Feeds arbitrary bytes to the entry rules of the number fields: the settings panel's six fields
// (the bytes split at newlines) in both modes and both units, the surface dialog's conversions, and
// the parameter window's field text with its key-release rule. Whatever a field takes must be a
// number the analyses can use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/element_catalogue.h"
#include "frequency/analysis_panel.h"
#include "frequency/frequency_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  for (size_t at = 0; at <= bytes.size() && fields.size() < 6;) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    fields.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  fields.resize(6);
  const PanelTexts texts{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  for (AnalysisMode mode : {AnalysisMode::Locus, AnalysisMode::Surface}) {
    for (float unit : {6.2831855f, 1.0f}) {
      AnalysisSettings settings;
      FrequencyModel model;
      const PanelMarks marks = AcceptPanel(mode, texts, settings, model, unit);
      if (!marks.pointCount && (settings.PointCount < kMinPointCount || settings.PointCount > kMaxPointCount))
        __builtin_trap();
      if (mode == AnalysisMode::Locus && !marks.lowerFreq && !marks.upperFreq &&
          (!OmegaFitsTable(model.StartFrequency, unit) || !OmegaFitsTable(model.EndFrequency, unit) ||
           !(model.StartFrequency < model.EndFrequency)))
        __builtin_trap();
      if (mode == AnalysisMode::Surface && !marks.sigmaLeft && !marks.sigmaRight && !(model.SigmaLeft < model.SigmaRight))
        __builtin_trap();
    }
  }
  for (const std::string& f : fields) {
    double v = 0;
    if (ConvertPanelReal(f, v) && !std::isfinite(v)) __builtin_trap();
    int32_t n = 0;
    ConvertPanelInteger(f, n);
    double p = 0;
    if (ParseParamText(f, p) && !std::isfinite(p)) __builtin_trap();
    std::string text = f.substr(0, 40);
    int cursor = static_cast<int>(text.size());
    double value = 1;
    ParamFieldKeyUp(text, cursor, value);
    if (cursor < 0 || cursor > static_cast<int>(text.size())) __builtin_trap();
  }
  return 0;
}
