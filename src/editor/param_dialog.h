// The parameter window of blocks and sources, filled from the element catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/host.h"
#include "diagram/element_catalogue.h"

namespace tavo {

struct App;

// Fills the window and shows it modally. An absent label2 or label3 hides that field. The result
// holds the working values after OK and the opening values after cancel.
ParamWindowResult OpenParams(App& app, const std::string& title, const std::string& label1, double value1,
                             const std::optional<std::string>& label2, double value2,
                             const std::optional<std::string>& label3, double value3,
                             const std::string& designation);

// The dialog for the block at app.diagram.CurrentCell; the results go into the cell.
void ShowElementDialog(App& app);
// The dialog for the source at app.diagram.CurrentCell; the results go into the cell (and for a
// step source into its StepAmplitudeTable entry).
void ShowSourceDialog(App& app);

}  // namespace tavo
