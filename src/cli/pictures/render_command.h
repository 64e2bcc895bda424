// `tavo-cli render FILE.dwk -o DIAGRAM.png|svg [--labels]`: the block diagram as the window draws
// it, cropped to the cells in use, for worksheets.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "render". Returns the process exit code.
int RunRenderCommand(const std::vector<std::string>& args);

}  // namespace tavo
