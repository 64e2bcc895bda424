// Whole .dwk files on disk: read at once, saved atomically.
#pragma once

#include <string>

#include "diagram/dwk_format.h"

namespace tavo {

// Far above the largest diagram the model can hold (a few hundred lines); a bigger file is no
// diagram, and reading it whole would only fill the memory.
constexpr size_t kMaxDiagramFileBytes = 16 << 20;

// Reads a file into g. False when it cannot be opened, is no regular file (a pipe, a device) or is
// far larger than any diagram; g is then unchanged and reason (when given) holds why, in German,
// UTF-8 like the system's error texts.
bool ReadDiagramFile(const std::string& path, Diagram& g, DwkReadResult& result, std::string* reason = nullptr);

// " Die Datei X kann nicht geöffnet werden! " (Windows-1252), X without its folder.
std::string OpenFailureMessage(const std::string& path);

// Writes g to path through a temporary file in the same folder that is renamed over the target, so
// a failed save leaves an existing file as it was. On failure error holds the reason in German,
// UTF-8 like the system's error texts it quotes.
bool WriteDiagramFile(Diagram& g, const std::string& path, std::string& error);

// "tAVoDOS        Aktuelles Blockschaltbild: " + the file's name without its folder.
std::string DiagramCaption(const std::string& path);

// The name of a file without its folder.
std::string FileBaseName(const std::string& path);
}  // namespace tavo
