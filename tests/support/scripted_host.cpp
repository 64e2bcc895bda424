/*
 * Plays queued user actions into a program under test and answers its modal windows from separate
 * queues. The chainable builders append to script_; each processEvents call advances the virtual
 * clock by one millisecond and then removes at most one action from the front, which deliver hands
 * to the input handlers. Yes/no answers, parameter answers and file actions are matched to windows
 * by order of use, not by their place in the script. A window that finds its queue empty throws
 * ScriptExhausted at once, while an empty script is tolerated for exhaustionLimit_ calls.
 */
#include "support/scripted_host.h"

#include <algorithm>

#include <cctype>
#include <filesystem>

namespace tavo {

namespace {
const char* KindName(ScriptAction::Kind k) {
  switch (k) {
    case ScriptAction::Move: return "move";
    case ScriptAction::LeftDown: return "leftDown";
    case ScriptAction::LeftUp: return "leftUp";
    case ScriptAction::RightDown: return "rightDown";
    case ScriptAction::RightUp: return "rightUp";
    case ScriptAction::KeyDown: return "keyDown";
    case ScriptAction::Char: return "char";
    case ScriptAction::KeyUp: return "keyUp";
    case ScriptAction::Close: return "close";
    case ScriptAction::Idle: return "idle";
    case ScriptAction::Call: return "call";
    case ScriptAction::Until: return "until";
  }
  return "?";
}
}  // namespace

ScriptedHost::ScriptedHost(int width, int height) : NullHost(width, height) {
  surface().fill(0xFFFFFFFFu);
  caption = "tAVo DOS        Aktuelles Blockschaltbild:   Neu.dwk";
}

ScriptedHost& ScriptedHost::push(ScriptAction a) {
  script_.push_back(std::move(a));
  return *this;
}

ScriptedHost& ScriptedHost::move(int x, int y) { return push({ScriptAction::Move, x, y}); }
ScriptedHost& ScriptedHost::leftDown() { return push({ScriptAction::LeftDown}); }
ScriptedHost& ScriptedHost::leftUp() { return push({ScriptAction::LeftUp}); }
ScriptedHost& ScriptedHost::rightDown() { return push({ScriptAction::RightDown}); }
ScriptedHost& ScriptedHost::rightUp() { return push({ScriptAction::RightUp}); }
// The press and release carry no coordinates, so the move has to be queued first.
ScriptedHost& ScriptedHost::click(int x, int y) { return move(x, y).leftDown().leftUp(); }
ScriptedHost& ScriptedHost::rightClick(int x, int y) { return move(x, y).rightDown().rightUp(); }
ScriptedHost& ScriptedHost::keyDown(uint8_t k) { return push({ScriptAction::KeyDown, 0, 0, k}); }
ScriptedHost& ScriptedHost::keyUp(uint8_t k) { return push({ScriptAction::KeyUp, 0, 0, k}); }
ScriptedHost& ScriptedHost::key(uint8_t k) { return keyDown(k).keyUp(k).idle(kKeystrokeGap); }

// Key codes and characters travel separately: 'a' gives key 65 with Char 97, while 'A' gives Shift
// down, key 65 with Char 65, then Shift up.
ScriptedHost& ScriptedHost::typeChar(char c) {
  uint8_t u = static_cast<uint8_t>(c);
  uint8_t hostKey = u;
  if (u >= 'a' && u <= 'z') hostKey = static_cast<uint8_t>(u - 'a' + 'A');
  if (u == 13) hostKey = HostKey::Enter;
  if (u == 8) hostKey = HostKey::Backspace;
  if (u == 27) hostKey = HostKey::Escape;
  if (u == '.') hostKey = 0xBE;
  if (u == '-') hostKey = 0xBD;
  if (u == ',') hostKey = 0xBC;
  // Every byte from 0x80 up shares this one key code; only the Char action tells such characters
  // apart.
  if (u >= 0x80) hostKey = 0xDE;
  bool shifted = (u >= 'A' && u <= 'Z');
  if (shifted) keyDown(HostKey::Shift);
  keyDown(hostKey);
  // A tab is sent as a key press and release alone, with no Char action between them.
  if (u != 9) push({ScriptAction::Char, 0, 0, u});
  keyUp(hostKey);
  if (shifted) keyUp(HostKey::Shift);
  return idle(kKeystrokeGap);
}

ScriptedHost& ScriptedHost::type(const std::string& text) {
  for (char c : text) typeChar(c);
  return *this;
}

ScriptedHost& ScriptedHost::closeBox() { return push({ScriptAction::Close}); }

// The action occupies max(calls, 1) processEvents calls. With 3, the first two calls count down to
// 1, the third removes it, and the fourth delivers whatever follows.
ScriptedHost& ScriptedHost::idle(int calls) {
  ScriptAction a{ScriptAction::Idle};
  a.count = calls;
  return push(a);
}

ScriptedHost& ScriptedHost::call(std::function<void()> fn) {
  ScriptAction a{ScriptAction::Call};
  a.call = std::move(fn);
  return push(a);
}

ScriptedHost& ScriptedHost::until(std::function<bool()> ready) {
  ScriptAction a{ScriptAction::Until};
  a.until = std::move(ready);
  return push(a);
}

ScriptedHost& ScriptedHost::answerYesNo(bool yes) {
  yesNoAnswers_.push_back(yes);
  return *this;
}

ScriptedHost& ScriptedHost::answerParams(ParamAnswer answer) {
  paramAnswers_.push_back(std::move(answer));
  return *this;
}

ScriptedHost& ScriptedHost::fileAction(FileAction::Kind kind, const std::string& text) {
  fileActions_.push_back({kind, text});
  return *this;
}

void ScriptedHost::deliver(const ScriptAction& a) {
  InputState* in = input();
  // With no input state attached the action is lost, a Call function included, because
  // processEvents has already taken it off the script.
  if (!in) return;
  switch (a.kind) {
    case ScriptAction::Move: HandleMouseEvent(*in, MouseEventKind::Moved, a.x, a.y); break;
    case ScriptAction::LeftDown:
      // Button events happen wherever the input state has the mouse at delivery time, not where it
      // was when the script was built.
      HandleMouseEvent(*in, MouseEventKind::LeftPressed, in->mouse.x, in->mouse.y);
      break;
    case ScriptAction::LeftUp:
      HandleMouseEvent(*in, MouseEventKind::LeftReleased, in->mouse.x, in->mouse.y);
      break;
    case ScriptAction::RightDown:
      HandleMouseEvent(*in, MouseEventKind::RightPressed, in->mouse.x, in->mouse.y);
      break;
    case ScriptAction::RightUp:
      HandleMouseEvent(*in, MouseEventKind::RightReleased, in->mouse.x, in->mouse.y);
      break;
    case ScriptAction::KeyDown: HandleKeyPressed(*in, a.code); break;
    case ScriptAction::Char: HandleCharTyped(*in, a.code); break;
    case ScriptAction::KeyUp: HandleKeyReleased(*in, a.code); break;
    case ScriptAction::Close: HandleCloseRequest(*in); break;
    // Idle and Until do their waiting in processEvents; once they arrive here there is nothing
    // left to do.
    case ScriptAction::Idle: break;
    case ScriptAction::Call: if (a.call) a.call(); break;
    case ScriptAction::Until: break;
  }
}

void ScriptedHost::runDayClock(ClockTime start) {
  time = start;
  dayClockRuns_ = true;
  // Elapsed time is measured from this clock reading, so a second runDayClock call starts afresh
  // from its own start.
  dayClockBase_ = clock_;
}

ClockTime ScriptedHost::timeOfDay() {
  if (!dayClockRuns_) return time;
  constexpr int64_t kDayMs = 86400000;
  // A start at 23:59:59.500 with 1000 ms elapsed gives 86399500 + 1000 = 86400500, which wraps to
  // 500, half a second past midnight.
  return ClockTimeOfMillisecond((MillisecondOfDay(time) + uint32_t(clock_ - dayClockBase_)) % kDayMs);
}

void ScriptedHost::waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) {
  // Runs before the distance is measured, so the millisecond it adds, and anything a delivered
  // action changes, is already counted.
  processEvents();
  timeOfDayWaits.push_back({millisecondOfDay, longestMs});
  if (!dayClockRuns_) return;
  const int64_t ahead = MillisecondsAheadOnTheDay(millisecondOfDay, MillisecondOfDay(timeOfDay()));
  // The jump is capped: a target 5000 ms ahead with longestMs 200 moves the clock by 200 only.
  clock_ += static_cast<uint32_t>(std::min<int64_t>(ahead, longestMs));
}

void ScriptedHost::processEvents() {
  ++processEventsCalls;
  ++clock_;
  if (script_.empty()) {
    // idleCalls_ counts consecutive calls without script progress, whether the script is empty or
    // held by an Until. A limit of 10 lets ten such calls pass and throws on the eleventh.
    if (++idleCalls_ > exhaustionLimit_) {
      throw ScriptExhausted("script used up while the program kept waiting for input; last actions:" +
                            lastActions_);
    }
    return;
  }
  ScriptAction& front = script_.front();
  // The condition is asked again on each call. When it holds, this call only removes the Until;
  // the next action waits for the next call.
  if (front.kind == ScriptAction::Until && !front.until()) {
    if (++idleCalls_ > exhaustionLimit_)
      throw ScriptExhausted("the program never got to the state the script waits for; last actions:" + lastActions_);
    return;
  }
  idleCalls_ = 0;
  if (front.kind == ScriptAction::Idle && front.count > 1) {
    --front.count;
    return;
  }
  // Taken out of the queue before it is delivered, so a Call function may append actions or run
  // processEvents itself without disturbing the entry being executed.
  ScriptAction a = std::move(front);
  script_.pop_front();
  lastActions_ += std::string(" ") + KindName(a.kind);
  // Only the last 400 characters are kept for the failure message, so its oldest name may be cut.
  if (lastActions_.size() > 400) lastActions_.erase(0, lastActions_.size() - 400);
  deliver(a);
}

void ScriptedHost::showErrorWindow(const std::string& cap, const std::string& message, int x, int y) {
  errorCaptions.push_back(cap);
  errorMessages.push_back(message);
  errorPositions.emplace_back(x, y);
}

void ScriptedHost::showInformation(const std::string& message) { informationMessages.push_back(message); }

bool ScriptedHost::askYesNo(const std::string& question) {
  // Recorded before the throw, so an unanswered question still shows up in yesNoQuestions.
  yesNoQuestions.push_back(question);
  if (yesNoAnswers_.empty()) throw ScriptExhausted("no scripted answer for the question: " + question);
  bool a = yesNoAnswers_.front();
  yesNoAnswers_.pop_front();
  return a;
}

}  // namespace tavo

namespace tavo {

ParamWindowResult ScriptedHost::runParamWindow(const ParamWindowRequest& r) {
  paramRequests.push_back(r);
  if (paramAnswers_.empty()) throw ScriptExhausted("no scripted answer for the parameter window: " + r.title);
  ParamAnswer a = std::move(paramAnswers_.front());
  paramAnswers_.pop_front();
  // Edits go to copies, which lets a cancelled window return the request's own values and
  // designation.
  std::array<double, 3> working = r.values;
  std::string designation = r.designation;
  for (int i = 0; i < 3; ++i) {
    // The first field counts as visible whatever fieldVisible says; text meant for a hidden field
    // is skipped.
    if (!a.typed[i] || !(i == 0 || r.fieldVisible[i])) continue;
    std::string text;  // entering the field empties it
    int cursor = 0;
    // Typing "12" calls numberKeyUp with "1" and cursor 1, then with "12" and cursor 2, if the
    // callback leaves both alone. The typed text reaches working[i] only through that callback.
    for (char c : *a.typed[i]) {
      text.insert(static_cast<size_t>(cursor), 1, c);
      ++cursor;
      if (r.numberKeyUp) r.numberKeyUp(text, cursor, working[i]);
    }
  }
  if (a.designation) designation = a.designation->substr(0, 30);
  if (!a.ok) return {r.values, r.designation, false};
  return {working, designation, true};
}

std::string ScriptedHost::runFileWindow(const FileWindowRequest& r) {
  fileRequests.push_back(r);
  // Without configure, the caption, filter, name and visibility flags stay as the previous use
  // left them.
  if (r.configure) {
    fileCaption = r.caption;
    fileFilter = r.filter;
    fileNameVisible = r.nameVisible;
    fileSaveVisible = r.saveVisible;
    fileCancelVisible = r.cancelVisible;
    if (r.setName) fileNameText = r.name;
  }
  const bool saving = r.mode == FileWindowMode::Save || r.mode == FileWindowMode::ScriptName;
  // The window closes only if the save callback returns true; otherwise the loop goes on to the
  // next scripted action.
  auto pressSave = [&] { return saving && r.save && r.save(fileNameText); };
  for (;;) {
    if (fileActions_.empty()) throw ScriptExhausted("the file window is open and the script has no action for it");
    FileAction a = std::move(fileActions_.front());
    fileActions_.pop_front();
    switch (a.kind) {
      // An empty result stands for cancel and also for a completed save; a path is returned only
      // by a double click in Load mode.
      case FileAction::Cancel: return {};
      case FileAction::Type: fileNameText = a.text; break;
      case FileAction::Select:
        if (saving) fileNameText = a.text;
        break;
      case FileAction::Save:
        if (pressSave()) return {};
        break;
      case FileAction::DoubleClick:
        // A relative name is resolved against the current working folder, so an earlier
        // ChangeDirectory decides which file is meant.
        if (r.mode == FileWindowMode::Load) return std::filesystem::absolute(a.text).string();
        if (saving) {
          fileNameText = a.text;
          if (pressSave()) return {};
        }
        break;
      // This moves the working folder of the whole test process, and it stays moved after the
      // window closes.
      case FileAction::ChangeDirectory: std::filesystem::current_path(a.text); break;
    }
  }
}

}  // namespace tavo
