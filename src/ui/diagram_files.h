// The program's load and save of diagram files, with their messages and the window caption.
#pragma once

#include <string>

namespace tavo {

struct App;

// The program's load: reads the file into app.diagram and, when lines had to be skipped or reading
// stopped, shows one ErrorPopup (ReadProblemMessage). False when the file cannot be opened; the
// diagram is then unchanged and nothing is shown. The caller redraws the view.
bool ReadDiagram(App& app, const std::string& path);

// The program's save: WriteDiagramFile, and an ErrorPopup when it fails.
bool SaveDiagram(App& app, const std::string& path);

// " Die Datei X konnte nicht gespeichert werden! " and the reason (UTF-8, as the system gives it).
void ReportSaveFailure(App& app, const std::string& path, const std::string& reason);

// Loads a diagram the user chose (ReadDiagram) and names it in the main window's caption; a file
// that cannot be opened is reported with ErrorPopup and the caption stays. True when loaded; the
// caller shows the loaded diagram then.
bool LoadDiagramFile(App& app, const std::string& path);

// Start-up: with exactly one command-line argument of the host, LoadDiagramFile of it.
bool LoadDiagramFromCommandLine(App& app);

// The name Clear gives the new diagram; its first save replaces it by the file's name.
constexpr const char* kUnnamedDiagram = "unbenannt";
constexpr const char* kDiscardQuestion = "\xC4nderungen verwerfen?";

// Remembers the diagram as it stands as the unchanged one (a load, a save, Clear, start-up).
void RememberDiagramAsSaved(App& app);
// True when saving now would write other bytes than at the last remembered state.
bool DiagramChanged(const App& app);
// Before a command discards the diagram: true when it is unchanged or the user answers yes to
// kDiscardQuestion.
bool MayDiscardDiagram(App& app);

}  // namespace tavo
