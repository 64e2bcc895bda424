// The commands of the file window: loading, saving and choosing the working directory.
#pragma once

namespace tavo {

struct App;

// "Datei" 1: a diagram double-clicked in the window is loaded, named in the main window's caption
// and shown whole.
void LoadCommand(App& app);
// "Datei" 2: the diagram is written under the name entered or picked in the window.
void SaveCommand(App& app);
// "Datei" 5: the window as its last use left it, in no mode; a folder chosen there becomes the
// process's current directory. The screen is drawn again afterwards.
void DirectoryCommand(App& app);

}  // namespace tavo
