// The program's main procedure, run once from the start-up timer of the main window.
#pragma once

namespace tavo {

struct App;

void MainProcedure(App& app);
// The title screen; ends on a key, a click or after about ten seconds.
void ShowIntro(App& app);

}  // namespace tavo
