#include "device/qt/qt_host.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

#include "device/qt/error_window.h"
#include "device/qt/file_window.h"
#include "device/qt/param_window.h"
#include "device/input_state.h"
#include "device/qt/main_window.h"
#include "device/text_codec.h"
#include "device/wall_clock.h"

namespace tavo {

namespace {
constexpr int kIdleSleepMs = 100;
constexpr int kLastStretchNapUs = 100;
// The window shows changes at most this often, about the screen's rate.
constexpr qint64 kScreenIntervalMs = 15;
// While a paced loop waits through waitForTimeOfDay at least this often, the drawing between its
// waits leaves the events and the repaints to them, but handles the events itself after this long.
constexpr qint64 kPacedLoopMs = 20;
constexpr qint64 kPacedEventsMs = 5;
}  // namespace

QtHost::QtHost(Tfrm_tavoDOS& window, Ttv_popwin& errorWindow, QStringList arguments)
    : window_(window), errorWindow_(errorWindow), arguments_(std::move(arguments)) {
  clock_.start();
}

namespace {

struct InputSnapshot {
  int32_t x = 0, y = 0;
  uint8_t button = 0, firstCode = 0, secondCode = 0;
  bool ready = false;
  bool operator==(const InputSnapshot&) const = default;
};

InputSnapshot Snapshot(const InputState* in) {
  if (!in) return {};
  return {in->mouse.x, in->mouse.y, in->mouse.button, in->keys.firstCode, in->keys.secondCode, in->keys.ready};
}

}  // namespace

void QtHost::processEvents() {
  qint64 now = clock_.elapsed();
  // The paced loop's wait comes within a millisecond or so and shows what was drawn right after
  // the work; repainting or handling events in the middle of the work would only delay it.
  if (now - pacedAt_ < kPacedLoopMs && now - eventsAt_ < kPacedEventsMs) return;
  bool painted = painted_;
  painted_ = false;
  pendingRepaint_ = pendingRepaint_ || painted;
  // Repaint the window at screen rate, not at every primitive.
  if (pendingRepaint_ && now - lastRepaint_ >= kScreenIntervalMs) showChanges(now);
  showPendingLabels(true);
  InputSnapshot before = Snapshot(input());
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  eventsAt_ = now;
  // The program waits in polling loops. While it neither paints nor gets input it is waiting: the
  // host then sleeps until the next event, or 100 ms at most (the program's delays and paced
  // waits sleep through waitForEvents, which keeps their time); a click or a key ends the wait at
  // once. Drawing and typing are never slowed.
  if (painted || !(Snapshot(input()) == before)) {
    idleRounds_ = 0;
  } else if (++idleRounds_ > 20) {
    showPendingLabels(false);
    if (pendingRepaint_) showChanges(now);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(kIdleSleepMs);
    ++idleWaits_;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void QtHost::waitForEvents(uint32_t maxMilliseconds) {
  // The caller paces itself: none of processEvents' idle sleeps, which could overshoot its deadline.
  idleRounds_ = 0;
  pendingRepaint_ = pendingRepaint_ || painted_;
  painted_ = false;
  const qint64 now = clock_.elapsed();
  // What was drawn is shown before a sleep, which may last longer than the repaint interval; the
  // last stretch before a deadline repaints nothing, so that a repaint never makes a step late.
  if (pendingRepaint_ && maxMilliseconds > 0) showChanges(now);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  eventsAt_ = now;
  if (maxMilliseconds == 0) {
    // A nap far below a step's length keeps the last stretch from spinning a whole core.
    std::this_thread::sleep_for(std::chrono::microseconds(kLastStretchNapUs));
    return;
  }
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(static_cast<int>(maxMilliseconds));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtHost::waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) {
  idleRounds_ = 0;
  const qint64 now = clock_.elapsed();
  pacedAt_ = now;
  pendingRepaint_ = pendingRepaint_ || painted_;
  painted_ = false;
  // Called right after the loop's work: what it drew is shown now, at screen rate, and the
  // repaint takes its time from the sleep, not from the next step.
  if (pendingRepaint_ && now - lastRepaint_ >= kScreenIntervalMs) showChanges(now);
  showPendingLabels(true);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  eventsAt_ = now;
  SleepUntilWallTimeOfDay(millisecondOfDay, longestMs);
}

uint32_t QtHost::tickCount() { return static_cast<uint32_t>(clock_.elapsed()); }

// The clock waitForTimeOfDay sleeps on.
ClockTime QtHost::timeOfDay() { return WallTimeOfDay(); }

QImage& QtHost::surface() { return window_.Image_tavo->image; }

void QtHost::surfaceChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  painted_ = true;
  // The window repaints what changed, not all of its 1280 x 1024 pixels; many small boxes are
  // merged into the box around them.
  if (dirtyBoxes_ < 64) {
    dirty_ += QRect(x1, y1, x2 - x1, y2 - y1);
    ++dirtyBoxes_;
  } else {
    dirty_ = dirty_.boundingRect().united(QRect(x1, y1, x2 - x1, y2 - y1));
    dirtyBoxes_ = 1;
  }
}

void QtHost::showChanges(qint64 now) {
  lastRepaint_ = now;
  pendingRepaint_ = false;
  if (dirty_.isEmpty()) return;
  window_.Image_tavo->update(dirty_);
  dirty_ = QRegion();
  dirtyBoxes_ = 0;
}

void QtHost::showErrorWindow(const std::string& caption, const std::string& message, int x, int y) {
  errorWindow_.setWindowTitle(FromCp1252(caption));
  errorWindow_.setMessage(FromCp1252(message));
  QPoint origin = window_.Image_tavo->mapToGlobal(QPoint(0, 0));
  errorWindow_.move(origin.x() + x, origin.y() + y);
  window_.Image_tavo->repaint();
  errorWindow_.exec();
}

void QtHost::showInformation(const std::string& message) {
  QMessageBox::information(&window_, FromCp1252("tAVo"), FromCp1252(message));
}

void GermanYesNoButtons(QMessageBox& box) {
  // Qt names its standard buttons in English unless a translation is loaded.
  if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("&Ja"));
  if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("&Nein"));
}

bool QtHost::askYesNo(const std::string& question) {
  QMessageBox box(QMessageBox::Question, FromCp1252("tAVo"), FromCp1252(question), QMessageBox::Yes | QMessageBox::No,
                  &window_);
  GermanYesNoButtons(box);
  return box.exec() == QMessageBox::Yes;
}

void QtHost::setCaption(const std::string& caption) { window_.setWindowTitle(FromCp1252(caption)); }

void QtHost::closeMainWindow() {
  window_.closeAllowed = true;
  window_.close();
  QCoreApplication::quit();
}

void QtHost::writeConsole(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void QtHost::setVisible(bool visible) {
  showPendingLabels(false);
  SettingsPanelWidget& panel = *window_.PN_CRT;
  if (visible == !panel.isHidden()) return;
  panel.setVisible(visible);
  if (visible) {
    panel.focusFirstFieldSoon();
    return;
  }
  // The keys belong to the program again, whichever control of the panel had the focus.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == &panel || panel.isAncestorOf(focus) || !focus->isVisible()) window_.setFocus();
}
bool QtHost::visible() const { return window_.PN_CRT->isVisible(); }
std::string QtHost::text(PanelField f) { return ToCp1252(window_.PN_CRT->edit(f)->text()); }
void QtHost::setText(PanelField f, const std::string& t) {
  window_.PN_CRT->edit(f)->setText(FromCp1252(t));
  window_.PN_CRT->focusFirstFieldSoon();
}
void QtHost::setFieldVisible(PanelField f, bool v) {
  window_.PN_CRT->edit(f)->setVisible(v);
  if (v) window_.PN_CRT->focusFirstFieldSoon();
}
void QtHost::setFieldRed(PanelField f, bool red) { window_.PN_CRT->setFieldRed(f, red); }
bool QtHost::fieldRed(PanelField f) { return window_.PN_CRT->fieldRed(f); }

void QtHost::setLabel(PanelLabel label, const std::string& text) {
  // A progress line is work going on, not a program waiting for input: no idle sleep.
  idleRounds_ = 0;
  // A label that changes faster than the screen shows is set at screen rate, its last text at the
  // latest with the next repaint of the window.
  LabelText& l = labels_[static_cast<size_t>(label)];
  const qint64 now = clock_.elapsed();
  if (l.pending || now - l.shownAt < kScreenIntervalMs) {
    l.text = text;
    l.pending = true;
    return;
  }
  l.shownAt = now;
  window_.PN_CRT->label(label)->setText(FromCp1252(text));
}

void QtHost::showPendingLabels(bool due) {
  const qint64 now = clock_.elapsed();
  for (size_t i = 0; i < labels_.size(); ++i) {
    LabelText& l = labels_[i];
    if (!l.pending || (due && now - l.shownAt < kScreenIntervalMs)) continue;
    l.pending = false;
    l.shownAt = now;
    window_.PN_CRT->label(static_cast<PanelLabel>(i))->setText(FromCp1252(l.text));
  }
}
void QtHost::setLabelVisible(PanelLabel label, bool visible) { window_.PN_CRT->label(label)->setVisible(visible); }

void QtHost::setStartVisible(bool visible) { window_.PN_CRT->bt_Start->setVisible(visible); }

bool QtHost::takeStartRequested() {
  bool r = window_.PN_CRT->startRequested;
  window_.PN_CRT->startRequested = false;
  return r;
}

void QtHost::attachDialogs(Tfrm_Dateien* fileWindow, TtAvo_paramEin* paramWindow) {
  fileWindow_ = fileWindow;
  paramWindow_ = paramWindow;
}

ParamWindowResult QtHost::runParamWindow(const ParamWindowRequest& request) {
  if (!paramWindow_) return Host::runParamWindow(request);
  // The surface shows what the program drew before the window covers part of it.
  window_.Image_tavo->repaint();
  return paramWindow_->run(request);
}

std::string QtHost::runFileWindow(const FileWindowRequest& request) {
  if (!fileWindow_) return Host::runFileWindow(request);
  window_.Image_tavo->repaint();
  return fileWindow_->run(request);
}

std::string QtHost::argument(int index) const {
  if (index < 0 || index >= arguments_.size()) return {};
  return arguments_[index].toLocal8Bit().toStdString();
}

}  // namespace tavo
