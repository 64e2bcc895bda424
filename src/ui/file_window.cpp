#include "ui/file_window.h"

#include <filesystem>

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "text/text_trim.h"
#include "ui/diagram_files.h"
#include "text/output_file.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const char* const kScriptFilter = "Acad-Script-Datei (*.scr)|*.scr";

size_t FileNameStart(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// This host's file system would take "*" and "?" literally; a file named so could never be picked
// by a pattern again.
bool HasWildcard(const std::string& name) { return FileBaseName(name).find_first_of("*?") != std::string::npos; }

}  // namespace

std::string WithDefaultExtension(const std::string& name, const std::string& extension) {
  if (name.find('.', FileNameStart(name)) != std::string::npos) return name;
  return name + extension;
}

std::string ScriptFileName(const std::string& name) {
  const size_t dot = name.find('.', FileNameStart(name));
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".SCR";
}

std::string OverwriteQuestion(const std::string& name) {
  return "Die Datei " + name + " existiert bereits!  \xDC" "berschreiben?";
}

std::string ExistingFileFor(const std::string& name) {
  std::error_code ec;
  if (fs::exists(name, ec)) return name;
  const size_t start = FileNameStart(name);
  const std::string folder = start == 0 ? std::string(".") : name.substr(0, start);
  const std::string wanted = Lower(name.substr(start));
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string found = it->path().filename().string();
    if (Lower(found) == wanted) return name.substr(0, start) + found;
  }
  return name;
}

bool FileWindowSave(App& app, FileWindowMode mode, std::string& nameText, std::string& scriptName) {
  const bool script = mode == FileWindowMode::ScriptName;
  if (!script && mode != FileWindowMode::Save) return false;
  if (script) scriptName.clear();
  const std::string_view named = TrimLeft(nameText);
  // A name of blanks names nothing; the window stays as it is.
  if (named.empty()) return false;
  nameText = WithDefaultExtension(std::string(named), script ? ".SCR" : ".dwk");

  // The question names the file that is written, which for a script is the ".SCR" one.
  const std::string target = ExistingFileFor(script ? ScriptFileName(nameText) : nameText);
  std::error_code ec;
  Host* host = app.dev.host;
  if (fs::exists(target, ec) && !(host && host->askYesNo(OverwriteQuestion(target)))) return false;
  // A pipe or a device is no file to save into (opening a pipe would wait for a reader).
  if (HasWildcard(target)) {
    ReportSaveFailure(app, target, "Der Name enth\xC3\xA4lt * oder ?.");
    return false;
  }
  if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) {
    ReportSaveFailure(app, target, target + (fs::is_directory(target, ec) ? " ist ein Verzeichnis"
                                                                           : " ist keine gew\xC3\xB6hnliche Datei"));
    return false;
  }

  if (script) {
    // The script is written whole after the run. A new name is claimed by an empty file now; an
    // existing script stays as it is until the new one replaces it.
    OutputFile probe;
    std::string reason;
    if (!probe.open(target)) {
      ReportSaveFailure(app, target, probe.error());
      return false;
    }
    if (!fs::exists(target, ec) && !WriteWholeFile(target, "", reason)) {
      ReportSaveFailure(app, target, reason);
      return false;
    }
    scriptName = target;
    return true;
  }
  // The file was loaded with problems, so what is saved lacks what could not be read: the first
  // save over it keeps the old file beside it.
  const std::string& damaged = app.files.loadedWithProblems;
  const bool keepOld = !damaged.empty() && fs::equivalent(damaged, target, ec);
  const std::string backup = target + ".bak";
  if (keepOld) {
    std::string old, reason;
    if (!ReadRegularFile(target, kMaxDiagramFileBytes, old, reason)) {
      ReportSaveFailure(app, target, target + ": " + reason);
      return false;
    }
    if (!WriteWholeFile(backup, old, reason)) {
      ReportSaveFailure(app, target, reason);
      return false;
    }
  }
  if (!SaveDiagram(app, target)) return false;
  if (keepOld) {
    app.files.loadedWithProblems.clear();
    if (host)
      host->showInformation(" Die alte Fassung ist als " + FileBaseName(backup) +
                            " erhalten, weil beim Laden nicht alles gelesen werden konnte. ");
  }
  if (host) host->setCaption(DiagramCaption(target));
  return true;
}

// A command's request: it sets the window's mode, caption and filter anew.
FileWindowRequest ConfiguredRequest(FileWindowMode mode, const char* caption, const char* filter) {
  FileWindowRequest r;
  r.mode = mode;
  r.configure = true;
  r.caption = caption;
  r.filter = filter;
  return r;
}

std::string ChooseScriptName(App& app) {
  Host* host = app.dev.host;
  if (!host) return {};
  FileWindowRequest r =
      ConfiguredRequest(FileWindowMode::ScriptName, "Diagramm als ACAD-Script-Datei speichern", kScriptFilter);
  r.nameVisible = r.saveVisible = r.cancelVisible = true;
  r.setName = true;
  r.name = "*.scr";
  std::string chosen;
  r.save = [&app, &chosen](std::string& text) {
    return FileWindowSave(app, FileWindowMode::ScriptName, text, chosen);
  };
  host->runFileWindow(r);
  return chosen;
}

}  // namespace tavo
