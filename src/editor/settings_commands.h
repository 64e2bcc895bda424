// The number settings of the "Ausgabe" menu, edited in the parameter window with one field, and
// the mouse-speed question of the "Options" menu. (The switches of both menus live with the menu
// bar, which rewrites their item texts.)
#pragma once

namespace tavo {

struct App;

// "delta t     ": a result of 0 keeps the old step.
void SetIterationInterval(App& app);
void SetEndTime(App& app);
void SetTimeAxisRange(App& app);
// A negative factor selects the symmetric axis of the time plot.
void SetYFactor(App& app);
void SetSampleInterval(App& app);

// A box that waits for F1, F2 or F3 (or ";", "<", "="). The pointer speed stays the host's.
void MouseSpeedQuestion(App& app);

}  // namespace tavo
