// Feeds arbitrary bytes to the reader of "TAVO.ini". Whatever it takes must be a value the program
// can use: the pointer's colour index stays on the screen's table, the simulated card's time
// constant stays positive and at most the longest one the reader allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/configuration_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ConfigurationValues values;
  std::string problems;
  ParseConfiguration(bytes, "TAVO.ini", 1.0, values, problems);
  if (values.pointerColor < 0 || values.pointerColor > 15) __builtin_trap();
  if (values.simulatedCard && !(values.cardTimeConstant > 0 && values.cardTimeConstant <= 1e6)) __builtin_trap();
  if (!problems.empty() && problems.back() != '\n') __builtin_trap();
  // A second reading over the first one's values complains the same way.
  ConfigurationValues again = values;
  std::string second;
  ParseConfiguration(bytes, "TAVO.ini", 1.0, again, second);
  if (second != problems || again.pointerColor != values.pointerColor) __builtin_trap();
  return 0;
}
