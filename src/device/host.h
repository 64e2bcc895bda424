// The one seam between the program and its host toolkit. The program runs on one thread and polls;
// every wait and most drawing primitives call processEvents(), through which the host delivers the
// window's key, mouse and close events to the input handlers of input_state.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "device/settings_panel.h"

class QImage;

namespace tavo {

struct InputState;

struct ClockTime {
  int hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// A reading as milliseconds since midnight, and back.
inline int64_t MillisecondOfDay(const ClockTime& t) {
  return ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.milliseconds;
}
inline ClockTime ClockTimeOfMillisecond(int64_t ms) {
  return {int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
}
// How long Host::waitForTimeOfDay sleeps, at most, from the millisecond of the day now to due: a due
// ahead within half a day is today's; one further ahead has passed, and is not slept to.
inline int64_t MillisecondsAheadOnTheDay(int64_t due, int64_t now) {
  constexpr int64_t kDay = 86400000;
  const int64_t ahead = ((due - now) % kDay + kDay) % kDay;
  return ahead > kDay / 2 ? 0 : ahead;
}

// The parameter window TtAvo_paramEin, as OpenParams fills it.
struct ParamWindowRequest {
  std::string title;                   // sTxt_GliedName
  std::array<std::string, 3> labels;   // lb_Par1..3
  std::array<std::string, 3> shown;    // lbPar1_org..3 and the first text of MaskEd_Par1..3
  std::array<bool, 3> fieldVisible{true, false, false};
  std::array<double, 3> values{};      // the working and result values it opens with
  std::string designation;             // Ed_Signame, at most 30 characters
  // A key release in number field i: gets the field's text and cursor (0-based) and its working
  // value; repairs the text and cursor and updates the value.
  std::function<void(std::string& text, int& cursor, double& value)> numberKeyUp;
};

// What the caller reads after the parameter window closed: the working values on OK, the opening
// values on cancel.
struct ParamWindowResult {
  std::array<double, 3> values{};
  std::string designation;
  bool accepted = false;
};

// The file window Tfrm_Dateien serves one command at a time in one of these modes.
enum class FileWindowMode { None, Load, Save, ScriptName };

struct FileWindowRequest {
  FileWindowMode mode = FileWindowMode::None;
  // False: the window is shown as its last use left it (caption, filter, name text, visibility).
  bool configure = false;
  std::string caption;
  std::string filter;  // pairs of description and pattern, separated by "|"
  bool nameVisible = false, saveVisible = false, cancelVisible = true;
  bool setName = false;
  std::string name;    // the new text of ED_DateiName when setName
  // Bt_Speichern, and a double click in save or script-name mode: gets the text of ED_DateiName,
  // may rewrite it; true closes the window.
  std::function<bool(std::string& nameText)> save;
};

class Host {
 public:
  virtual ~Host() = default;

  // Handles pending window events; key, mouse and close handlers record into the attached input.
  virtual void processEvents() = 0;
  // Milliseconds since some start; wraps around like a 32-bit tick counter.
  virtual uint32_t tickCount() = 0;
  virtual ClockTime timeOfDay() = 0;
  // Handles pending events as processEvents does, then sleeps until the next event or until
  // maxMilliseconds have passed, so that a program waiting for a deadline does not spin. With 0 it
  // naps at most a tenth of a millisecond and repaints nothing: the last stretch before a deadline.
  virtual void waitForEvents(uint32_t maxMilliseconds) { processEvents(); }
  // Handles pending events as processEvents does, then sleeps until timeOfDay() reads
  // millisecondOfDay or later, at most longestMs: the last stretch of a paced wait, which the
  // caller keeps short, as no event ends it. A host without a clock of its own only handles the
  // events.
  virtual void waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) { processEvents(); }

  // The raster surface the device paints on (Format_RGB32), and a hint that the pixels of the box
  // x1 <= x < x2, y1 <= y < y2 changed, so that a window repaints only what did.
  virtual QImage& surface() = 0;
  virtual void surfaceChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {}

  // Host windows. Texts are Windows-1252 byte strings.
  virtual void showErrorWindow(const std::string& caption, const std::string& message, int x, int y) = 0;
  virtual void showInformation(const std::string& message) = 0;
  virtual bool askYesNo(const std::string& question) = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void closeMainWindow() = 0;
  // The process's standard output, for the few technical messages the program prints there.
  virtual void writeConsole(const std::string& text) = 0;

  // The settings panel of the main window.
  virtual SettingsPanel& settingsPanel() = 0;

  // The parameter window, modal. A host without it cancels.
  virtual ParamWindowResult runParamWindow(const ParamWindowRequest& request) {
    return {request.values, request.designation, false};
  }
  // The file window, modal. Returns the full path of the file double-clicked in load mode, empty
  // when the window closed any other way. A host without it closes it at once.
  virtual std::string runFileWindow(const FileWindowRequest& request) { return {}; }

  // A host without windows (the command-line companion) prints the program's messages instead of
  // drawing them; the surface primitives that show messages ask this first.
  virtual bool consoleMessages() const { return false; }
  virtual void printMessage(const std::string& message) {}

  // The command-line arguments of the program, without the program name.
  virtual int argumentCount() const { return 0; }
  virtual std::string argument(int index) const { return {}; }

  void attachInput(InputState* input) { input_ = input; }
  InputState* input() const { return input_; }

 private:
  InputState* input_ = nullptr;
};

}  // namespace tavo
