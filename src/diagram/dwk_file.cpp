// Files for the .dwk reader and writer: whole-file reads and atomic saves.
#include "diagram/dwk_file.h"

#include "text/output_file.h"

namespace tavo {

std::string FileBaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  // A path ending in a separator yields an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OpenFailureMessage(const std::string& path) {
  // \xF6 is o-umlaut.
  return " Die Datei " + FileBaseName(path) + " kann nicht ge\xF6" "ffnet werden! ";
}

bool ReadDiagramFile(const std::string& path, Diagram& g, DwkReadResult& result, std::string* reason) {
  std::string bytes, why;
  if (!ReadRegularFile(path, kMaxDiagramFileBytes, bytes, why)) {
    // Clears the counts of an earlier load; g stays untouched because parsing starts only after
    // the whole file is in memory.
    result = DwkReadResult{};
    if (reason) *reason = why;
    return false;
  }
  // Skipped lines or an early stop still return true, so the caller has to look at result.
  ParseDiagram(bytes, g, result);
  return true;
}

bool WriteDiagramFile(Diagram& g, const std::string& path, std::string& error) {
  std::string bytes;
  // Takes g as mutable because writing also shortens DiagramName in memory.
  WriteDiagram(g, bytes);
  return WriteWholeFile(path, bytes, error);
}

std::string DiagramCaption(const std::string& path) {
  return "tAVoDOS        Aktuelles Blockschaltbild: " + FileBaseName(path);
}

}  // namespace tavo
