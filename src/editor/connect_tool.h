// The connect tool: joins a block's output to a summation point with a rubber band.
//
//   rubber band state        pointer on a cell          elsewhere
//   E (end of the segment)   the cell's input point     horizontal from P (the first segment
//                                                       always), vertical when dy >= dx
//   left click               finishes, asks the sign    records a corner, P := E
//   right click              abandons the connection and ends the tool
//
// A connection beyond the table's 150 and a ninth corner are refused with the console bell.
#pragma once

#include <cstdint>

namespace tavo {

struct App;

void ConnectTool(App& app);
// The "  Vorzeichen Verbindung:" box: a left click gives +1, a right click -1.
int32_t AskSign(App& app);

}  // namespace tavo
