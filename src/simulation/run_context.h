// What a run works on: the diagram, the simulation state, whoever shows its messages, and the
// converter card's ports. The window shows the messages as boxes, the console prints them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

struct Diagram;
struct SimulationState;

enum class RunEventKind {
  Refused,              // the run cannot start or go on: a message box text, ";" separates lines
  LimitExceeded,        // more blocks of one kind than its table holds: the limit box
  NothingToRun,         // no block or no input signal: the error window
  NoOutputChosen,       // no block chosen for output: the error window
  BandFilterCorrected,  // a band filter above half the sampling rate was moved down: a message box
  ConverterMissing,     // no converter card was found: a bell and a message box
  ConverterNoAnswer,    // the card stopped answering: a message box
  ExternalFileMissing,  // the external signal file cannot be opened: a box with a tone
  ExternalFileUnnamed,  // no name for the external signal file can be asked for
  Instability,          // an output ran out of range: a box that stays until the plot is cleared
};

struct RunEvent {
  RunEventKind kind = RunEventKind::Refused;
  // Message box and error window kinds: the whole text. Box kinds: the box's lines from the top,
  // one text line every 10 pixels; empty lines leave a gap.
  std::string text;
  std::vector<std::string> lines;
};

class RunEvents {
 public:
  virtual ~RunEvents() = default;
  virtual void report(const RunEvent& event) = 0;
  // The name of the external signal file, asked when a run sets up that source. False when no one
  // can be asked.
  virtual bool askExternalFileName(std::string& name) = 0;
};

// The converter card's byte ports (the card's register map is in converter_layer.h).
class ConverterPorts {
 public:
  virtual ~ConverterPorts() = default;
  virtual uint8_t read(uint16_t port) = 0;
  virtual void write(uint16_t port, uint8_t value) = 0;
};

// No card: every port reads 0 and writes go nowhere.
class AbsentConverterPorts : public ConverterPorts {
 public:
  uint8_t read(uint16_t) override { return 0; }
  void write(uint16_t, uint8_t) override {}
};

struct RunContext {
  Diagram& diagram;
  SimulationState& sim;
  RunEvents& events;
  ConverterPorts& ports;
};

inline void ReportMessage(RunContext& ctx, RunEventKind kind, const std::string& text) {
  ctx.events.report(RunEvent{kind, text, {}});
}
// A block or source whose parameters cannot be run, named with its cell.
inline void ReportRefusal(RunContext& ctx, const std::string& title, int col, int row, const std::string& reason) {
  ReportMessage(ctx, RunEventKind::Refused,
                "; " + title + " ; Spalte " + std::to_string(col) + ", Zeile " + std::to_string(row) + " ;" + reason);
}
inline void ReportBox(RunContext& ctx, RunEventKind kind, std::vector<std::string> lines) {
  ctx.events.report(RunEvent{kind, {}, std::move(lines)});
}

}  // namespace tavo
