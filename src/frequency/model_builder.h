// The model builder: translates the temporary diagram file (the .dwk text of the current diagram)
// into the FrequencyModel. Every transfer element becomes a block with a transfer-function code and
// coefficients; block 1 is the input block carrying the test signal, the element at the output
// cell is numbered last. Signal sources are not part of the model; connections that start at a
// cell without an element are passed over.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "diagram/diagram_model.h"
#include "frequency/frequency_model.h"

namespace tavo {

constexpr int kMaxElementEntries = 59;      // the output element included
constexpr int kMaxConnectionEntries = 100;

// One element line of the file.
struct ElementEntry {
  int32_t column = 0, row = 0, kind = 0;
  double param1 = 0, param2 = 0, param3 = 0;
};

// One connection line of the file; signFlag 1 means the source is subtracted.
struct ConnectionEntry {
  int32_t sourceColumn = 0, sourceRow = 0, destColumn = 0, destRow = 0, signFlag = 0;
};

// The builder's working tables, kept for inspection after a build.
struct ModelBuilderTables {
  std::array<ElementEntry, kMaxElementEntries + 1> elements{};         // [1..elementCount]
  std::array<ConnectionEntry, kMaxConnectionEntries + 1> connections{};  // [1..connectionCount]
  int32_t elementCount = 0;
  int32_t connectionCount = 0;
};

// The input and output cells: the file's "F" line sets them unless the caller fixes one.
struct TransferCells {
  CellRef input, output;
  bool fixInput = false, fixOutput = false;
};

// Messages the builder shows, one call each (Windows-1252 text).
using ModelMessageFn = std::function<void(const std::string& message)>;

// Shown once per element that has no transfer function.
constexpr const char* kUnrepresentableMessage = "System nicht durch Frequenzgang darstellbar!";
// Shown once per limit a diagram exceeds; the model is then refused.
constexpr const char* kTooManyElementsMessage =
    "Zu viele Bl\xF6" "cke f\xFCr den Frequenzgang: h\xF6" "chstens 59 \xDC" "bertragungsglieder!";
constexpr const char* kTooManyConnectionsMessage =
    "Zu viele Verbindungen f\xFCr den Frequenzgang: h\xF6" "chstens 100!";
constexpr const char* kTooManyInputsMessage =
    "Zu viele Eing\xE4nge an einem Block f\xFCr den Frequenzgang: h\xF6" "chstens 5!";
// The two lines the surface command writes to the text console when the model is refused.
constexpr const char* kSurfaceRefusedConsoleLines =
    "System ist nicht durch Frequenzgang darstellbar,\n"
    "bzw. Block noch nicht implementiert!!! \n";
constexpr const char* kNoOutputElementMessage =
    "Im Ausgangsfeld steht kein \xDC" "bertragungsglied!";

// The block for one element: code and coefficients. False for a kind without a transfer function
// (D/A output, I with limits, two-point controller, backlash, unknown codes); the block is then
// left as it was.
bool TranslateElement(const ElementEntry& entry, ModelBlock& block);

// Builds the model from the file's text. model must be cleared (ClearModel) before. False when an
// element cannot be represented, a limit is exceeded or the output cell holds no element; every
// such finding is reported through message (an unrepresentable element once each, a limit once)
// and the model is then not to be used. cells carries the cells used on return.
bool BuildFrequencyModel(std::string_view dwkText, TransferCells& cells, FrequencyModel& model,
                         ModelBuilderTables& tables, const ModelMessageFn& message);

}  // namespace tavo
