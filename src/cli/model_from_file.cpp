/*
 * Turns a diagram file into a frequency model for a console command. HandOverModelFromFile reads
 * the file into a diagram of its own, settles the input and output cells, writes the diagram back
 * to text and passes that text to HandOverModel, whose result it maps to ModelFromFile. Findings
 * reach the console through the callback from ConsoleAnalysisReport, which holds its own copy of
 * the command name.
 */
#include "cli/model_from_file.h"

#include <memory>

#include "cli/command_words.h"
#include "cli/console_messages.h"
#include "diagram/dwk_file.h"

namespace tavo {
namespace {

// The cell must hold a transfer element.
bool CheckCell(const std::string& command, const Diagram& g, const CellRef& c, const char* which, const char* option) {
  // ValidCell must come first: Element is asked only for a cell inside the grid.
  if (ValidCell(c.col, c.row) && Element(g, c.col, c.row).kind != KindNone) return true;
  SayFor(command, std::string("Kein ") + which + " in Spalte " + std::to_string(c.col) + ", Zeile " +
                      std::to_string(c.row) + " (" + option + " S,Z)!");
  return false;
}

}  // namespace

AnalysisReportFn ConsoleAnalysisReport(const std::string& command) {
  return [command](AnalysisNote note, const std::string& text) {
    switch (note) {
      case AnalysisNote::ModelRefused: SayPlain(text); break;
      default: SayFor(command, text); break;
    }
  };
}

ModelFromFile HandOverModelFromFile(const std::string& command, const std::string& file, const TransferWords& words,
                                    AnalysisMode mode, FrequencyModel& built, FrequencyModel& evaluated) {
  auto diagram = std::make_unique<Diagram>();
  ResetDiagram(*diagram);
  Diagram& g = *diagram;
  DwkReadResult read;
  if (!ReadDiagramForCommand(file, g, read)) return ModelFromFile::Unusable;
  if (!read.clean()) SayPlain(ReadProblemMessage(read));

  // Each cell is chosen separately: with --in alone, the output cell still comes from the file.
  const CellRef input = words.haveIn ? words.in : g.FreqInputCell;
  const CellRef output = words.haveOut ? words.out : g.FreqOutputCell;
  // Both checks run before either result is tested, so two bad cells give two messages in one
  // call.
  const bool inputOk = CheckCell(command, g, input, "Eingangsblock", "--in");
  const bool outputOk = CheckCell(command, g, output, "Ausgangsblock", "--out");
  if (!inputOk || !outputOk) return ModelFromFile::Unusable;

  // The temporary diagram file's text, as the block choice writes it; the file itself is the
  // window's hand-over and is not needed here.
  g.FreqInputCell = input;
  g.FreqOutputCell = output;
  // The text is written after the cells are stored in g, so it agrees with the input and output
  // passed beside it.
  std::string dwkText;
  WriteDiagram(g, dwkText);
  switch (HandOverModel(dwkText, input, output, mode, built, evaluated, ConsoleAnalysisReport(command))) {
    case HandOver::Ready: return ModelFromFile::Built;
    case HandOver::Refused: return ModelFromFile::Refused;
    case HandOver::Failed: return ModelFromFile::Unusable;
  }
  return ModelFromFile::Unusable;
}

}  // namespace tavo
