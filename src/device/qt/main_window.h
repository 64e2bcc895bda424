// The main window: the drawing surface, the hidden start button, the start-up timer and the
// settings panel of the 3D plot. Its key, mouse and close handlers only record into the input state.
#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "device/host.h"
#include "device/input_state.h"

namespace tavo {

// Paints the program's raster surface; the image follows the widget's size.
class SurfaceWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SurfaceWidget(QWidget* parent);
  QImage image;
  InputState* input = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  void record(MouseEventKind kind, QPoint pos);
};

// A number field of the settings panel. Its keys are its own, presses and releases alike: a press
// that travelled on to the main window without its release would leave the program's key slot
// waiting for a release forever. Escape goes on to the program, which may stop a computation.
class PanelEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
};

// PN_CRT: the settings panel of the 3D plot, 701 x 464.
class SettingsPanelWidget : public QFrame {
  Q_OBJECT
 public:
  explicit SettingsPanelWidget(QWidget* parent);
  QLineEdit* edit(PanelField f) const { return edits_.at(f); }
  QLabel* label(PanelLabel l) const { return labels_.at(l); }
  QLabel* Lb_3D;
  QLabel* LB_Frq_jomega;
  QLabel* lb_ufrq;
  QLineEdit* Ed_uFrq;
  QLabel* lb_Einheit_uFrq;
  QLabel* LB_oFrq;
  QLineEdit* Ed_oFrq;
  QLabel* lb_einheit_ofrq;
  QLabel* lb_frq_sigma;
  QLabel* lb_liSigma;
  QLineEdit* Ed_liSigma;
  QLabel* lb_Einheit_liSigma;
  QLabel* Lb_reSigma;
  QLineEdit* ED_reSigma;
  QLabel* lb_Einheit_reSigma;
  QLabel* lb_Anzahl_Stuetz;
  QLineEdit* ED_Anz_Stuetz;
  QPushButton* bt_Start;
  QLabel* lb_Fehler1;
  QLabel* lb_polmax;
  QLineEdit* ED_Polmax;
  QLabel* lb_aktwerte_Cap;
  QLabel* LB_G;
  bool startRequested = false;

  void setFieldRed(PanelField f, bool red);
  bool fieldRed(PanelField f) const;
  // Puts the focus into the first visible field, its text selected, unless a visible field has it;
  // runs once the program's changes to the panel are done (at its next event processing).
  void focusFirstFieldSoon();
  bool focusInField() const;

 private:
  PanelField FieldOf(QLineEdit* e) const;
  void focusFirstField();
  bool focusPending_ = false;
  std::map<PanelField, QLineEdit*> edits_;
  std::map<PanelLabel, QLabel*> labels_;
};

class Tfrm_tavoDOS : public QWidget {
  Q_OBJECT
 public:
  Tfrm_tavoDOS();
  ~Tfrm_tavoDOS() override;
  SurfaceWidget* Image_tavo;
  SettingsPanelWidget* PN_CRT;
  QPushButton* Button1;
  QTimer* Timer1;
  InputState* input = nullptr;
  // Runs at each showing of the window.
  std::function<void()> onShown;
  // Runs once when the start-up timer fires.
  std::function<void()> onStart;
  // Set by the program's quit; until then the close box only records the request.
  bool closeAllowed = false;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  QMetaObject::Connection focusWatch_;
  // A Tab pressed in a panel control moves the focus there; only a release whose press came here is
  // the program's Tab.
  bool tabPressedHere_ = false;
};

// Maps a Qt key to the host key code of the key slot, 0 when the key has none.
uint8_t HostKeyOf(int qtKey);

}  // namespace tavo
