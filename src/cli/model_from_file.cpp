#include "cli/model_from_file.h"

#include <memory>

#include "cli/command_words.h"
#include "cli/console_messages.h"
#include "diagram/dwk_file.h"
#include "frequency/model_builder.h"

namespace tavo {
namespace {

// The cell must hold a transfer element.
bool CheckCell(const std::string& command, const Diagram& g, const CellRef& c, const char* which, const char* option) {
  if (ValidCell(c.col, c.row) && Element(g, c.col, c.row).kind != KindNone) return true;
  SayFor(command, std::string("Kein ") + which + " in Spalte " + std::to_string(c.col) + ", Zeile " +
                      std::to_string(c.row) + " (" + option + " S,Z)!");
  return false;
}

}  // namespace

ModelFromFile BuildModelFromFile(const std::string& command, const std::string& file, const TransferWords& words,
                                 FrequencyModel& model) {
  auto diagram = std::make_unique<Diagram>();
  ResetDiagram(*diagram);
  Diagram& g = *diagram;
  DwkReadResult read;
  if (!ReadDiagramForCommand(file, g, read)) return ModelFromFile::Unusable;
  if (!read.clean()) SayPlain(ReadProblemMessage(read));

  TransferCells cells;
  cells.input = words.haveIn ? words.in : g.FreqInputCell;
  cells.output = words.haveOut ? words.out : g.FreqOutputCell;
  cells.fixInput = cells.fixOutput = true;
  const bool inputOk = CheckCell(command, g, cells.input, "Eingangsblock", "--in");
  const bool outputOk = CheckCell(command, g, cells.output, "Ausgangsblock", "--out");
  if (!inputOk || !outputOk) return ModelFromFile::Unusable;

  // The temporary diagram file's text, as the block choice writes it.
  g.FreqInputCell = cells.input;
  g.FreqOutputCell = cells.output;
  std::string dwkText;
  WriteDiagram(g, dwkText);
  auto tables = std::make_unique<ModelBuilderTables>();
  return BuildFrequencyModel(dwkText, cells, model, *tables, SayPlain) ? ModelFromFile::Built : ModelFromFile::Refused;
}

}  // namespace tavo
