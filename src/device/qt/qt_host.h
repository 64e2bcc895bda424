// The host of the window program: the main window, the error window and the event processing that
// the program's own wait loops drive.
#pragma once

#include <QElapsedTimer>

#include <array>
#include <string>
#include <QMessageBox>
#include <QRegion>
#include <QStringList>

#include "device/host.h"

namespace tavo {

class Tfrm_tavoDOS;
class Ttv_popwin;
class Tfrm_Dateien;
class TtAvo_paramEin;

// Names a question box's Yes and No buttons "Ja" and "Nein".
void GermanYesNoButtons(QMessageBox& box);

class QtHost : public Host, public SettingsPanel {
 public:
  QtHost(Tfrm_tavoDOS& window, Ttv_popwin& errorWindow, QStringList arguments);

  void processEvents() override;
  void waitForEvents(uint32_t maxMilliseconds) override;
  void waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) override;
  uint32_t tickCount() override;
  ClockTime timeOfDay() override;
  QImage& surface() override;
  void surfaceChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void showErrorWindow(const std::string& caption, const std::string& message, int x, int y) override;
  void showInformation(const std::string& message) override;
  bool askYesNo(const std::string& question) override;
  void setCaption(const std::string& caption) override;
  void closeMainWindow() override;
  void writeConsole(const std::string& text) override;
  void setVisible(bool visible) override;
  bool visible() const override;
  std::string text(PanelField field) override;
  void setText(PanelField field, const std::string& text) override;
  void setFieldVisible(PanelField field, bool visible) override;
  void setFieldRed(PanelField field, bool red) override;
  bool fieldRed(PanelField field) override;
  void setLabel(PanelLabel label, const std::string& text) override;
  void setLabelVisible(PanelLabel label, bool visible) override;
  void setStartVisible(bool visible) override;
  bool takeStartRequested() override;
  SettingsPanel& settingsPanel() override { return *this; }
  ParamWindowResult runParamWindow(const ParamWindowRequest& request) override;
  std::string runFileWindow(const FileWindowRequest& request) override;
  // The file and parameter windows, created after the host's main window.
  void attachDialogs(Tfrm_Dateien* fileWindow, TtAvo_paramEin* paramWindow);
  // How often processEvents found the program idle and slept.
  long idleWaits() const { return idleWaits_; }
  int argumentCount() const override { return static_cast<int>(arguments_.size()); }
  std::string argument(int index) const override;

 private:
  Tfrm_tavoDOS& window_;
  Ttv_popwin& errorWindow_;
  QStringList arguments_;
  Tfrm_Dateien* fileWindow_ = nullptr;
  TtAvo_paramEin* paramWindow_ = nullptr;
  QElapsedTimer clock_;
  qint64 lastRepaint_ = 0;
  qint64 pacedAt_ = -1000000;  // the last waitForTimeOfDay
  qint64 eventsAt_ = -1000000; // the last time the window's events were handled
  bool painted_ = false;
  bool pendingRepaint_ = false;
  int idleRounds_ = 0;
  long idleWaits_ = 0;
  // What the device changed since the window was last asked to repaint.
  QRegion dirty_;
  int dirtyBoxes_ = 0;
  // Asks the window to repaint what changed; now is the time of this repaint.
  void showChanges(qint64 now);
  struct LabelText {
    std::string text;
    qint64 shownAt = -1000;
    bool pending = false;
  };
  std::array<LabelText, static_cast<size_t>(PanelLabel::PoleMax) + 1> labels_;
  // Sets the labels' texts held back; with due, only those whose screen interval has passed.
  void showPendingLabels(bool due);
};

}  // namespace tavo
