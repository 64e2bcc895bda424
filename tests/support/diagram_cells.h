// What a test that builds a diagram in code adds to it.
#pragma once

#include "diagram/diagram_model.h"

namespace tavo {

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
