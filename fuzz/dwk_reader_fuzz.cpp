// Feeds arbitrary bytes to the .dwk reader. Besides the sanitizers it checks that whatever the
// reader kept is written as a file that reads back cleanly and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo;
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  DwkReadResult result;
  ParseDiagram(std::string_view(reinterpret_cast<const char*>(data), size), *g, result);
  if (g->ConnectionCount < 0 || g->ConnectionCount > kMaxConnections) __builtin_trap();
  if (result.problems.size() > DwkReadResult::kMaxProblems) __builtin_trap();
  ReadProblemMessage(result);

  std::string first;
  WriteDiagram(*g, first);
  auto again = std::make_unique<Diagram>();
  ResetDiagram(*again);
  DwkReadResult second;
  ParseDiagram(first, *again, second);
  if (!second.clean()) __builtin_trap();
  std::string rewritten;
  WriteDiagram(*again, rewritten);
  if (rewritten != first) __builtin_trap();
  return 0;
}
