#include "cli/simulate_command.h"

#include <cstdio>

namespace tavo {

int RunSimulateCommand(const std::vector<std::string>&) {
  std::fputs("simulate: not built yet\n", stderr);
  return 2;
}

}  // namespace tavo
