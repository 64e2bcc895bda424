// "Ausgabe / Grafik f(t)": the time simulation on the screen.
//
//   1  remember viewport, text and line settings (put back on every path)
//   2  a usable time axis; BeginRun: the limit box, numbering, set-up and the three " Kein ... "
//      messages (a refused start ends here, with the block numbers cleared)
//   3  ChooseOutputs; without a chosen block " Kein Glied zur Signalausgabe gewählt! "; unless
//      cancelled, the run: RunTimeLoop, or with converter blocks RunRealTimeLoop
//   4  after the choice, whatever its outcome: block numbers cleared, the screen drawn again
//   5  the run's tables freed
#pragma once

namespace tavo {

struct App;

void StartTimeSimulation(App& app);

}  // namespace tavo
