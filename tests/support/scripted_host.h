// A host without a window for tests. A script of user actions is delivered, one action per
// processEvents call, through the same input handlers the Qt window uses. The clock is virtual: it
// advances by one millisecond at every processEvents call. When the script is used up and the
// program keeps waiting, the host throws ScriptExhausted, so a scripted test can never hang.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/null_host.h"
#include "device/input_state.h"

namespace tavo {

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptAction {
  enum Kind { Move, LeftDown, LeftUp, RightDown, RightUp, KeyDown, Char, KeyUp, Close, Idle, Call, Until } kind;
  int x = 0, y = 0;      // Move, buttons
  uint8_t code = 0;      // KeyDown, KeyUp (host key), Char (Windows-1252)
  int count = 1;         // Idle: number of processEvents calls
  std::function<void()> call;  // Call: runs inside processEvents (to look at the screen mid-session)
  std::function<bool()> until;  // Until: holds the script back until it is true
};

// One use of the parameter window: the texts typed into the number fields (each field is entered,
// which empties it, then typed character by character with a key release after each), the text
// typed as designation, and OK or cancel.
struct ParamAnswer {
  std::array<std::optional<std::string>, 3> typed;
  std::optional<std::string> designation;
  bool ok = true;
};

// One user action in the file window. Select is a click on a file in the list; DoubleClick a double
// click on it; Type replaces the text of the name field; ChangeDirectory picks a folder.
struct FileAction {
  enum Kind { Cancel, Type, Save, Select, DoubleClick, ChangeDirectory } kind;
  std::string text;
};

class ScriptedHost : public NullHost {
 public:
  // Keystrokes are paced like a typist's: the slot holds one key, and the program draws between
  // the keys it reads, so keys without a gap would overwrite each other.
  static constexpr int kKeystrokeGap = 50;

  explicit ScriptedHost(int width = 1024, int height = 768);

  // Building the script.
  ScriptedHost& move(int x, int y);
  ScriptedHost& leftDown();
  ScriptedHost& leftUp();
  ScriptedHost& rightDown();
  ScriptedHost& rightUp();
  ScriptedHost& click(int x, int y);       // move, press, release
  ScriptedHost& rightClick(int x, int y);
  ScriptedHost& key(uint8_t hostKey);      // press and release of a key that types nothing
  ScriptedHost& keyDown(uint8_t hostKey);
  ScriptedHost& keyUp(uint8_t hostKey);
  ScriptedHost& typeChar(char c);          // press, character, release
  ScriptedHost& type(const std::string& text);
  ScriptedHost& closeBox();
  ScriptedHost& idle(int calls);
  ScriptedHost& call(std::function<void()> fn);
  // Holds back the rest of the script until ready() is true, as a user waits to see the program
  // ready before clicking; fails like a used-up script when that never happens.
  ScriptedHost& until(std::function<bool()> ready);
  // Answers for the host windows, used in order.
  ScriptedHost& answerYesNo(bool yes);
  ScriptedHost& answerParams(ParamAnswer answer);
  // Actions in the file window, used in order across its uses; the window stays open until one of
  // them closes it.
  ScriptedHost& fileAction(FileAction::Kind kind, const std::string& text = {});

  bool scriptDone() const { return script_.empty(); }
  size_t pending() const { return script_.size(); }
  // How many processEvents calls may pass after the script is used up before the test fails.
  void setExhaustionLimit(long calls) { exhaustionLimit_ = calls; }

  // What the program did through the host windows.
  std::vector<std::string> errorMessages;
  std::vector<std::string> errorCaptions;
  std::vector<std::pair<int, int>> errorPositions;
  std::vector<std::string> informationMessages;
  std::vector<std::string> yesNoQuestions;
  std::string console;
  // What the program asked of the parameter and file windows, in order.
  std::vector<ParamWindowRequest> paramRequests;
  std::vector<FileWindowRequest> fileRequests;
  // The file window as its last use left it.
  std::string fileCaption = "Dateien";
  std::string fileFilter = "Alle Dateien(*.*)|*.*|Blockschaltbilder|*.dwk";
  std::string fileNameText;
  bool fileNameVisible = true, fileSaveVisible = true, fileCancelVisible = true;
  bool mainWindowClosed = false;
  long processEventsCalls = 0;

  // Host.
  void processEvents() override;
  // Handles the events as processEvents does, then moves the virtual clock on to the time of day
  // asked for, when that lies ahead within longestMs.
  void waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) override;
  struct TimeOfDayWait {
    int32_t due;
    uint32_t longest;
  };
  std::vector<TimeOfDayWait> timeOfDayWaits;
  uint32_t tickCount() override { return clock_; }
  ClockTime timeOfDay() override;
  void showErrorWindow(const std::string& caption, const std::string& message, int x, int y) override;
  void showInformation(const std::string& message) override;
  bool askYesNo(const std::string& question) override;
  ParamWindowResult runParamWindow(const ParamWindowRequest& request) override;
  std::string runFileWindow(const FileWindowRequest& request) override;
  void closeMainWindow() override { mainWindowClosed = true; }
  void writeConsole(const std::string& text) override { console += text; }
  int argumentCount() const override { return static_cast<int>(arguments.size()); }
  std::string argument(int index) const override { return arguments.at(index); }

  ClockTime time{12, 0, 0, 0};
  // From now on the time of day runs with the virtual clock, from start on (wrapping at midnight);
  // until then it stays at time.
  void runDayClock(ClockTime start);
  std::vector<std::string> arguments;
  // The settings panel as the program left it; a test clicks its start button with startRequested.
  bool& panelVisible = panel.shown;
  std::map<PanelField, std::string>& panelTexts = panel.texts;
  std::map<PanelField, bool>& panelFieldVisible = panel.fieldVisible;
  std::map<PanelField, bool>& panelRed = panel.red;
  std::map<PanelLabel, std::string>& panelLabels = panel.labels;
  std::map<PanelLabel, bool>& panelLabelVisible = panel.labelVisible;
  bool& panelStartVisible = panel.startVisible;
  bool& startRequested = panel.startRequested;

 private:
  void deliver(const ScriptAction& a);
  ScriptedHost& push(ScriptAction a);

  std::deque<ScriptAction> script_;
  std::deque<bool> yesNoAnswers_;
  std::deque<ParamAnswer> paramAnswers_;
  std::deque<FileAction> fileActions_;
  uint32_t clock_ = 1000;
  bool dayClockRuns_ = false;
  uint32_t dayClockBase_ = 0;
  long idleCalls_ = 0;
  long exhaustionLimit_ = 200000;
  std::string lastActions_;
};

}  // namespace tavo
