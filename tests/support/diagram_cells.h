// What a test that builds a diagram in code adds to it.
#pragma once

#include "diagram/diagram_model.h"

namespace tavo {

// A block of kind with its three parameters in the cell; the rest of the cell stays as it was.
inline ElementCell& PlaceBlock(Diagram& g, int col, int row, uint8_t kind, double p1 = 0, double p2 = 0,
                               double p3 = 0) {
  ElementCell& c = Element(g, col, row);
  c.kind = kind;
  c.param1 = p1;
  c.param2 = p2;
  c.param3 = p3;
  return c;
}

// The next connection, from (fromCol, fromRow) to (toCol, toRow), without corners.
inline Connection& AppendConnection(Diagram& g, int fromCol, int fromRow, int toCol, int toRow, int sign = 1) {
  Connection& k = g.connections[++g.ConnectionCount];
  k = Connection{};
  k.fromCol = fromCol;
  k.fromRow = fromRow;
  k.toCol = toCol;
  k.toRow = toRow;
  k.sign = sign;
  return k;
}

}  // namespace tavo
