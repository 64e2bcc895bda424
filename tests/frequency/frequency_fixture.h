// Small diagrams and models for the frequency tests: diagrams go through the program's own .dwk
// writer, so the builder reads what the block choice would have written.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "frequency/frequency_model.h"
#include "frequency/model_builder.h"

namespace tavo {

struct DiagramSketch {
  std::unique_ptr<Diagram> g = std::make_unique<Diagram>();
  DiagramSketch() { ResetDiagram(*g); }

  DiagramSketch& element(int col, int row, int kind, double p1 = 1, double p2 = 1, double p3 = 1) {
    ElementCell& c = Element(*g, col, row);
    c.kind = static_cast<uint8_t>(kind);
    c.param1 = p1;
    c.param2 = p2;
    c.param3 = p3;
    return *this;
  }
  DiagramSketch& source(int col, int row, int kind, double p1 = 1) {
    Signal(*g, col, row).kind = static_cast<uint8_t>(kind);
    Signal(*g, col, row).param1 = p1;
    return *this;
  }
  DiagramSketch& connect(int fc, int fr, int tc, int tr, bool minus = false) {
    Connection& k = g->connections[++g->ConnectionCount];
    k = Connection{};
    k.fromCol = fc;
    k.fromRow = fr;
    k.toCol = tc;
    k.toRow = tr;
    k.sign = minus ? -1 : 1;
    return *this;
  }
  // The temporary diagram file's text with the given cells.
  std::string text(CellRef in, CellRef out) {
    g->FreqInputCell = in;
    g->FreqOutputCell = out;
    std::string t;
    WriteDiagram(*g, t);
    return t;
  }
};

struct BuildOutcome {
  bool ok = false;
  std::unique_ptr<FrequencyModel> model = std::make_unique<FrequencyModel>();
  std::unique_ptr<ModelBuilderTables> tables = std::make_unique<ModelBuilderTables>();
  std::vector<std::string> messages;
};

inline BuildOutcome BuildFrom(DiagramSketch& d, CellRef in, CellRef out) {
  BuildOutcome r;
  ClearModel(*r.model);
  TransferCells cells;  // taken from the file's F line
  r.ok = BuildFrequencyModel(d.text(in, out), cells, *r.model, *r.tables,
                             [&](const std::string& m) { r.messages.push_back(m); });
  return r;
}

inline ModelBlock MakeBlock(int32_t code, std::initializer_list<double> c, std::initializer_list<int32_t> sources) {
  ModelBlock b;
  b.Code = code;
  int k = 1;
  for (double v : c) b.Coefficients[k++] = v;
  b.Coefficients[0] = static_cast<double>(c.size());
  for (int32_t s : sources) b.Sources[++b.InputCount] = s;
  return b;
}

// Block 1 is the input block; the others follow in order.
inline std::unique_ptr<FrequencyModel> MakeModel(std::initializer_list<ModelBlock> blocks) {
  auto m = std::make_unique<FrequencyModel>();
  ClearModel(*m);
  m->Blocks[1] = MakeBlock(CodeInput, {}, {1});
  int32_t n = 1;
  for (const ModelBlock& b : blocks) m->Blocks[++n] = b;
  m->BlockCount = m->OutputBlock = n;
  return m;
}

}  // namespace tavo
