// Whole .dwk files on disk: read at once, saved atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/dwk_format.h"

namespace tavo {

// Reads a file into g. False when it cannot be opened; g is then unchanged.
bool ReadDiagramFile(const std::string& path, Diagram& g, DwkReadResult& result);

// Writes g to path through a temporary file in the same folder that is renamed over the target, so
// a failed save leaves an existing file as it was. On failure error holds the reason (English).
bool WriteDiagramFile(Diagram& g, const std::string& path, std::string& error);

// "tAVoDOS        Aktuelles Blockschaltbild: " + the file's name without its folder.
std::string DiagramCaption(const std::string& path);

// The name of a file without its folder.
std::string FileBaseName(const std::string& path);
}  // namespace tavo
