// The start-up state of the program and its configuration file "TAVO.ini".
#pragma once

#include <string>
#include <string_view>

#include "text/configuration_text.h"

namespace tavo {

struct App;

// Sets every initial value in order and reads "TAVO.ini" from the current directory.
void Initialise(App& app);
// Reads the configuration file at path; a missing file keeps the defaults.
void ReadConfiguration(App& app, const std::string& path);

}  // namespace tavo
