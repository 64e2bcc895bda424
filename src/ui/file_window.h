// The file window's naming rules and its save button, and the window in script-name mode that
// the commands recording a script ask for a name.
#pragma once

#include <string>

#include "device/host.h"

namespace tavo {

struct App;

// The window in script-name mode. Returns the name of the (empty) script file it created, ending
// in ".SCR"; empty when the window was closed without one.
std::string ChooseScriptName(App& app);

// The name with extension (".dwk", ".SCR") appended when its file-name part has none.
std::string WithDefaultExtension(const std::string& name, const std::string& extension);
// A script's name: cut before the first "." of its file-name part, with ".SCR" appended.
std::string ScriptFileName(const std::string& name);
// "Die Datei " + name + " existiert bereits!  \xDC" "berschreiben?"
std::string OverwriteQuestion(const std::string& name);
// The existing file that name denotes when letters are compared without case (an exact match
// first); name itself when there is none.
std::string ExistingFileFor(const std::string& name);

// The save button in save or script-name mode. nameText is the window's name field and shows the
// completed name afterwards; scriptName receives the script file's name in script-name mode. True
// when the window is to close.
bool FileWindowSave(App& app, FileWindowMode mode, std::string& nameText, std::string& scriptName);

// A command's request: it sets the window's mode, caption and filter anew.
FileWindowRequest ConfiguredRequest(FileWindowMode mode, const char* caption, const char* filter);

}  // namespace tavo
