// Which controls of the settings panel PN_CRT a frequency command shows, and their captions by
// mode and frequency unit.
#pragma once

#include "frequency/model_file.h"

namespace tavo {

class Host;

// Hides every caption, field and the error line of the panel and takes back the red marks.
void HidePanelControls(Host& host);

// HidePanelControls, then shows the captions of the mode, captioned for the unit (factor 1.0: angular frequencies in 1/s),
// and the fields the mode reads. Locus: the frequency range and the interval count. Surface: also
// the sigma range and the pole height limit. The field texts are left to the caller; the progress
// labels of the last computation are emptied.
void ShowPanelControls(Host& host, AnalysisMode mode, float frequencyUnitFactor);

}  // namespace tavo
