/*
 * Puts every block of a model, index 0 included, back to its default state, and turns a block code
 * into its German name through a stateless switch.
 */
#include "frequency/frequency_model.h"

namespace tavo {

void ClearModel(FrequencyModel& model) {
  for (ModelBlock& b : model.Blocks) b = ModelBlock{};
}

const char* BlockFileName(int32_t code) {
  switch (code) {
    case CodeInput: return "    Eingangsblock";
    case CodePT1: return "    PT1-Glied";
    case CodeP: return "    Proportionalglied";
    case CodeI: return "    Integrator";
    case CodeDeadTime: return "    Totzeitglied";
    case CodeD: return "    Differenzierglied";
    case CodePID: return "    PID-Regler";
    case CodeSampleHold: return "    Abtast-Halteglied";
    case CodePI: return "    PI-Regler";
    case CodePD: return "    PD-Regler";
    // A hex digit directly after DF would be read as part of the escape.
    case CodeBandPass: return "    Bandpa\xDF";
    case CodeBandStop: return "    Bandsperre";
    default: return "";
  }
}

}  // namespace tavo
