// The commands of tavo-cli that draw pictures: they run the window's drawing code on an offscreen
// surface, so they alone start Qt; the other commands stay on the pure core.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// command is "plot", "surface" or "freq"; rest are the words after it. Returns the process exit code.
int RunPictureCommand(const std::string& command, int argc, char** argv, const std::vector<std::string>& rest);

}  // namespace tavo
