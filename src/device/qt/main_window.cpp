/*
 * Builds the main window, the raster surface that fills it and the settings panel centred above
 * it, and passes Qt's key, mouse and close events on to an InputState. The window and the surface
 * each hold their own pointer to that state and drop input while it is null. Keys reach the window
 * through event(), which takes Tab out of focus navigation, and are translated by HostKeyOf. A
 * change of focus or the loss of activation releases the held keys. The panel's button only sets a
 * flag to be polled.
 */
#include "device/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "device/text_codec.h"

namespace tavo {

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent), image(1, 1, QImage::Format_RGB32) {
  image.fill(Qt::white);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Source and target rectangle are the same, so pixels are copied one to one and only where
  // exposed; this relies on resizeEvent keeping the image as large as the widget.
  p.drawImage(e->rect(), image, e->rect());
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
  // A zero width or height would make a null image, on which nothing can be painted; the old
  // picture stays until a usable size comes.
  if (image.size() == size() || width() < 1 || height() < 1) return;
  // Painted pixels persist: the old picture is kept in the new surface.
  QImage grown(size(), QImage::Format_RGB32);
  grown.fill(Qt::white);
  QPainter p(&grown);
  p.drawImage(0, 0, image);
  // The painter must let go of the image before its contents are swapped away.
  p.end();
  image.swap(grown);
}

void SurfaceWidget::record(MouseEventKind kind, QPoint pos) {
  if (input) HandleMouseEvent(*input, kind, pos.x(), pos.y());
}

void SurfaceWidget::mousePressEvent(QMouseEvent* e) {
  QPoint pos = e->position().toPoint();
  if (e->button() == Qt::LeftButton) record(MouseEventKind::LeftPressed, pos);
  if (e->button() == Qt::RightButton) record(MouseEventKind::RightPressed, pos);
}

// Qt sends the second press of a double click as this event instead of a press; without
// forwarding, its release would have no matching press.
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
  QPoint pos = e->position().toPoint();
  if (e->button() == Qt::LeftButton) record(MouseEventKind::LeftReleased, pos);
  if (e->button() == Qt::RightButton) record(MouseEventKind::RightReleased, pos);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) { record(MouseEventKind::Moved, e->position().toPoint()); }

void PanelEdit::keyPressEvent(QKeyEvent* e) {
  // The base class sets the accepted flag itself while handling the key, so the override must come
  // after it. An unaccepted event travels on to the parent widget.
  QLineEdit::keyPressEvent(e);
  e->setAccepted(e->key() != Qt::Key_Escape);
}

void PanelEdit::keyReleaseEvent(QKeyEvent* e) {
  QLineEdit::keyReleaseEvent(e);
  e->setAccepted(e->key() != Qt::Key_Escape);
}

namespace {

// The text is read as CP-1252 bytes, so \xFC in a literal becomes ü. The parent owns the label and
// deletes it.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* cp1252Text, int x, int y, int w, int h) {
  auto* l = new QLabel(FromCp1252(cp1252Text), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, h);
  return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* e = new PanelEdit(QString::fromLatin1(text), parent);
  e->setObjectName(name);
  e->setGeometry(x, y, 121, 24);
  return e;
}

void SetBold(QLabel* l, int px) {
  QFont f = l->font();
  f.setBold(true);
  f.setPixelSize(px);
  l->setFont(f);
}

void SetSerif(QLabel* l, int px) {
  QFont f("Liberation Serif");
  f.setPixelSize(px);
  l->setFont(f);
}

}  // namespace

SettingsPanelWidget::SettingsPanelWidget(QWidget* parent) : QFrame(parent) {
  setObjectName("PN_CRT");
  setFrameStyle(QFrame::Box | QFrame::Raised);
  setLineWidth(1);
  setMidLineWidth(3);
  setFixedSize(701, 464);
  // A plain child widget is otherwise transparent where it paints nothing, and the drawing surface
  // would show through.
  setAutoFillBackground(true);

  Lb_3D = MakeLabel(this, "Lb_3D", "3D-Darstellung von  |G(s + jw)|:", 24, 16, 650, 28);
  SetBold(Lb_3D, 19);
  LB_Frq_jomega = MakeLabel(this, "LB_Frq_jomega", "Frequenzbereich f\xFCr  j Omega in Hz", 24, 64, 360, 22);
  SetBold(LB_Frq_jomega, 15);
  lb_ufrq = MakeLabel(this, "lb_ufrq", "Untere Frequenz:", 40, 96, 150, 20);
  Ed_uFrq = MakeEdit(this, "Ed_uFrq", "0", 200, 94);
  lb_Einheit_uFrq = MakeLabel(this, "lb_Einheit_uFrq", "Hz", 330, 96, 30, 20);
  LB_oFrq = MakeLabel(this, "LB_oFrq", "Obere Frquenz: ", 40, 128, 150, 20);
  Ed_oFrq = MakeEdit(this, "Ed_oFrq", "4", 200, 126);
  lb_einheit_ofrq = MakeLabel(this, "lb_einheit_ofrq", "Hz", 330, 128, 30, 20);
  lb_frq_sigma = MakeLabel(this, "lb_frq_sigma", "Frequenzbereich f\xFCr Sigma in Hz", 24, 168, 360, 22);
  SetBold(lb_frq_sigma, 15);
  lb_liSigma = MakeLabel(this, "lb_liSigma", "Linkes Sigma:", 40, 200, 150, 20);
  Ed_liSigma = MakeEdit(this, "Ed_liSigma", "-4", 200, 198);
  lb_Einheit_liSigma = MakeLabel(this, "lb_Einheit_liSigma", "Hz", 330, 200, 30, 20);
  Lb_reSigma = MakeLabel(this, "Lb_reSigma", "Rechtes Sigma:", 40, 232, 150, 20);
  ED_reSigma = MakeEdit(this, "ED_reSigma", "0", 200, 230);
  lb_Einheit_reSigma = MakeLabel(this, "lb_Einheit_reSigma", "Hz", 330, 232, 30, 20);
  lb_Anzahl_Stuetz = MakeLabel(this, "lb_Anzahl_Stuetz", "Anzahl der St\xFCtzstellen je Achse:", 24, 272, 250, 20);
  ED_Anz_Stuetz = MakeEdit(this, "ED_Anz_Stuetz", "20", 280, 270);
  bt_Start = new QPushButton(FromCp1252("Darstellung starten"), this);
  bt_Start->setObjectName("bt_Start");
  bt_Start->setGeometry(480, 380, 185, 49);
  lb_Fehler1 = MakeLabel(this, "lb_Fehler1", "Fehler! TMK.dwk  existiert nicht!", 24, 400, 400, 26);
  SetSerif(lb_Fehler1, 19);
  {
    QPalette p = lb_Fehler1->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lb_Fehler1->setPalette(p);
  }
  lb_polmax = MakeLabel(this, "lb_polmax", "Maximal dargestellte Polh\xF6he:   ", 24, 320, 250, 22);
  SetSerif(lb_polmax, 16);
  ED_Polmax = MakeEdit(this, "ED_Polmax", "5", 280, 318);
  lb_aktwerte_Cap = MakeLabel(this, "lb_aktwerte_Cap", "", 400, 64, 280, 22);
  LB_G = MakeLabel(this, "LB_G", "", 400, 96, 280, 22);

  for (QLineEdit* e : {Ed_uFrq, Ed_oFrq, Ed_liSigma, ED_reSigma, ED_Anz_Stuetz}) e->hide();
  bt_Start->hide();
  // The error line appears only when the diagram file is missing.
  lb_Fehler1->hide();

  // label() looks up with at(), which throws for a missing key, so a new PanelLabel value needs an
  // entry here.
  labels_ = {{PanelLabel::CurrentValuesCaption, lb_aktwerte_Cap},
             {PanelLabel::G, LB_G},
             {PanelLabel::Error1, lb_Fehler1},
             {PanelLabel::Title, Lb_3D},
             {PanelLabel::JOmegaRange, LB_Frq_jomega},
             {PanelLabel::LowerFrequency, lb_ufrq},
             {PanelLabel::LowerFrequencyUnit, lb_Einheit_uFrq},
             {PanelLabel::UpperFrequency, LB_oFrq},
             {PanelLabel::UpperFrequencyUnit, lb_einheit_ofrq},
             {PanelLabel::SigmaRange, lb_frq_sigma},
             {PanelLabel::LeftSigma, lb_liSigma},
             {PanelLabel::LeftSigmaUnit, lb_Einheit_liSigma},
             {PanelLabel::RightSigma, Lb_reSigma},
             {PanelLabel::RightSigmaUnit, lb_Einheit_reSigma},
             {PanelLabel::PointsPerAxis, lb_Anzahl_Stuetz},
             {PanelLabel::PoleMax, lb_polmax}};

  edits_ = {{PanelField::LowerFrequency, Ed_uFrq}, {PanelField::UpperFrequency, Ed_oFrq},
            {PanelField::LeftSigma, Ed_liSigma},    {PanelField::RightSigma, ED_reSigma},
            {PanelField::PointsPerAxis, ED_Anz_Stuetz}, {PanelField::PoleMax, ED_Polmax}};
  // Entering or changing a range field takes back the red mark of a rejected value.
  for (QLineEdit* e : {Ed_uFrq, Ed_liSigma, ED_reSigma, ED_Anz_Stuetz}) {
    // textEdited comes from the user's typing, not from setText, so text written by the program
    // leaves a red mark in place.
    connect(e, &QLineEdit::textEdited, this, [this, e] { setFieldRed(FieldOf(e), false); });
  }
  for (QLineEdit* e : {Ed_uFrq, Ed_oFrq, Ed_liSigma, ED_reSigma, ED_Anz_Stuetz}) {
    connect(e, &QLineEdit::returnPressed, this, [this, e] { setFieldRed(FieldOf(e), false); });
  }
  // Only a flag is set; QtHost::takeStartRequested reads and clears it, so two clicks between
  // polls count as one start.
  connect(bt_Start, &QPushButton::clicked, this, [this] { startRequested = true; });
}

PanelField SettingsPanelWidget::FieldOf(QLineEdit* e) const {
  for (const auto& [field, edit] : edits_)
    if (edit == e) return field;
  return PanelField::PoleMax;
}

void SettingsPanelWidget::setFieldRed(PanelField f, bool red) {
  QLineEdit* e = edits_.at(f);
  // The dynamic property is the state that fieldRed reads back; the palette only displays it. A
  // field not yet marked has no such property, which toBool() turns into false.
  e->setProperty("red", red);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, red ? Qt::red : Qt::white);
  e->setPalette(p);
}

bool SettingsPanelWidget::fieldRed(PanelField f) const { return edits_.at(f)->property("red").toBool(); }

bool SettingsPanelWidget::focusInField() const {
  for (const auto& [field, edit] : edits_)
    if (edit->hasFocus() && edit->isVisible()) return true;
  return false;
}

void SettingsPanelWidget::focusFirstFieldSoon() {
  // Several text and visibility changes in a row share one pending call, so setting five fields
  // moves the focus at most once.
  if (focusPending_) return;
  focusPending_ = true;
  // With this as context, the call is dropped if the panel is destroyed before the timer fires.
  QTimer::singleShot(0, this, [this] {
    focusPending_ = false;
    focusFirstField();
  });
}

void SettingsPanelWidget::focusFirstField() {
  if (!isVisible() || focusInField()) return;
  // The fields in the order they stand in the panel, top down.
  for (QLineEdit* e : {Ed_uFrq, Ed_oFrq, Ed_liSigma, ED_reSigma, ED_Anz_Stuetz, ED_Polmax}) {
    if (!e->isVisible()) continue;
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    return;
  }
}

Tfrm_tavoDOS::Tfrm_tavoDOS() {
  setObjectName("frm_tavoDOS");
  setWindowTitle(FromCp1252("tAVo DOS        Aktuelles Blockschaltbild:   Neu.dwk"));
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFocusPolicy(Qt::StrongFocus);
  Image_tavo = new SurfaceWidget(this);
  Image_tavo->setObjectName("Image_tavo");
  PN_CRT = new SettingsPanelWidget(this);
  PN_CRT->hide();
  Button1 = new QPushButton(FromCp1252("tAVo starten"), this);
  Button1->setObjectName("Button1");
  Button1->hide();
  connect(Button1, &QPushButton::clicked, Button1, &QWidget::hide);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setInterval(100);
  // The constructor does not start the timer; onStart runs 100 ms after someone does. An empty
  // std::function would throw when called, hence the test.
  connect(Timer1, &QTimer::timeout, this, [this] {
    Timer1->stop();
    if (onStart) onStart();
  });
  // Wherever the focus goes (a panel field, a dialog, another window, back), the keys held now
  // are released somewhere the key slot never hears of.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] {
    if (input) ReleaseHeldKeys(*input);
  });
}

// QWidget's destructor moves the focus away, which would call the watch on a window no longer
// whole; the connection only ends with QObject's destructor, after that.
Tfrm_tavoDOS::~Tfrm_tavoDOS() { disconnect(focusWatch_); }

// Resizing the surface makes it resize its image in turn. In a 1280 x 1024 window the panel lands
// at ((1280 - 701) / 2, (1024 - 464) / 2) = (289, 280). In a window smaller than the panel the
// negative offset becomes 0, which keeps its top left corner in view.
void Tfrm_tavoDOS::resizeEvent(QResizeEvent*) {
  Image_tavo->setGeometry(rect());
  PN_CRT->move(std::max(0, (width() - PN_CRT->width()) / 2), std::max(0, (height() - PN_CRT->height()) / 2));
}

void Tfrm_tavoDOS::showEvent(QShowEvent*) {
  if (onShown) onShown();
}

bool Tfrm_tavoDOS::event(QEvent* e) {
  // Releases of keys still down go to whichever window is active next, so they are made up for
  // here.
  if (e->type() == QEvent::WindowDeactivate && input) ReleaseHeldKeys(*input);
  // Tab belongs to the program (it inverts the screen), not to focus navigation.
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      if (e->type() == QEvent::KeyPress) {
        tabPressedHere_ = true;
        // Called directly because QWidget::event would use Tab to move the focus before
        // keyPressEvent saw it.
        keyPressEvent(k);
      } else if (tabPressedHere_) {
        tabPressedHere_ = false;
        keyReleaseEvent(k);
      }
      return true;
    }
  }
  return QWidget::event(e);
}

uint8_t HostKeyOf(int k) {
  // Qt numbers letters, digits and function keys consecutively, so the distance from the first
  // carries over: Key_C gives 'A' + 2 = 'C', Key_F5 gives F1 + 4. Letters yield the same code with
  // or without Shift.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint8_t('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint8_t('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F10) return uint8_t(HostKey::F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return HostKey::Backspace;
    // Qt reports Shift+Tab as Backtab.
    case Qt::Key_Tab: case Qt::Key_Backtab: return HostKey::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return HostKey::Enter;
    case Qt::Key_Shift: return HostKey::Shift;
    case Qt::Key_Control: return HostKey::Ctrl;
    case Qt::Key_Alt: return HostKey::Alt;
    case Qt::Key_Escape: return HostKey::Escape;
    case Qt::Key_Space: return HostKey::Space;
    case Qt::Key_PageUp: return HostKey::PageUp;
    case Qt::Key_PageDown: return HostKey::PageDown;
    case Qt::Key_End: return HostKey::End;
    case Qt::Key_Home: return HostKey::Home;
    case Qt::Key_Left: return HostKey::Left;
    case Qt::Key_Up: return HostKey::Up;
    case Qt::Key_Right: return HostKey::Right;
    case Qt::Key_Down: return HostKey::Down;
    case Qt::Key_Insert: return HostKey::Insert;
    case Qt::Key_Delete: return HostKey::Delete;
    case Qt::Key_AltGr: return 0;  // its character arrives with the key it modifies
    // Keys sharing this code are told apart only by the character keyPressEvent passes along. F11
    // ends here too, as the range above stops at F10.
    default: return 0xDE;            // any other typing key: punctuation, umlauts
  }
}

void Tfrm_tavoDOS::keyPressEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  uint8_t k = HostKeyOf(e->key());
  if (k == 0) return;
  if (!input) return;
  HandleKeyPressed(*input, k);
  std::string text = ToCp1252(e->text());
  // The key goes first, then its character: Shift+A gives key 'A' and character 'A', A alone key
  // 'A' and character 'a'. Arrows have no text and send only the key; Enter and Backspace carry a
  // control character and send both.
  if (text.size() == 1 && k != HostKey::Tab) HandleCharTyped(*input, static_cast<uint8_t>(text[0]));
}

void Tfrm_tavoDOS::keyReleaseEvent(QKeyEvent* e) {
  // On systems that send releases during auto-repeat, passing them on would make a held key look
  // let go.
  if (e->isAutoRepeat()) return;
  uint8_t k = HostKeyOf(e->key());
  if (k == 0) return;
  if (input) HandleKeyReleased(*input, k);
}

void Tfrm_tavoDOS::closeEvent(QCloseEvent* e) {
  // QtHost::closeMainWindow sets this flag before it calls close(); until then ignoring the event
  // keeps the window open.
  if (closeAllowed) {
    e->accept();
    return;
  }
  if (input) HandleCloseRequest(*input);
  e->ignore();
}

}  // namespace tavo
