/*
 * Shows a dialog with up to three number fields and a designation and returns what was entered.
 * run() fills it with setup(), blocks in exec() and reads results(). Key releases, caught by an
 * event filter, update the working values; only OK copies them into the results, so cancelling
 * returns the values the window was opened with.
 */
#include "device/qt/param_window.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>

#include "device/text_codec.h"

namespace tavo {
namespace {

// The field counts characters and substr counts bytes; in CP-1252 each character is one byte, so
// both limits agree.
constexpr int kDesignationLength = 30;

QFont Font(const char* family, int pixels) {
  QFont f(family);
  f.setPixelSize(pixels);
  return f;
}

}  // namespace

TtAvo_paramEin::TtAvo_paramEin(QWidget* parent) : QDialog(parent) {
  setObjectName("tAvo_paramEin");
  setModal(true);
  // A fixed dialog without a system menu.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xDC
  // escape.
  setWindowTitle(FromCp1252("Parameter des \xDC" "bertragungsgliedes"));
  setFixedSize(696, 273);
  setFont(Font("Liberation Sans", 11));

  sTxt_GliedName = new QLabel(this);
  sTxt_GliedName->setObjectName("sTxt_GliedName");
  sTxt_GliedName->setFont(Font("Liberation Serif", 19));
  sTxt_GliedName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  sTxt_GliedName->setGeometry(0, 2, 696, 24);

  // The three columns do not overlap: their labels end at 7 + 185 = 192, 195 + 199 = 394 and 397 +
  // 292 = 689, before the next column or the window's width of 696.
  const int xs[3] = {7, 195, 397};
  const int labelWidths[3] = {185, 199, 292};
  const int fieldWidths[3] = {143, 163, 150};
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 1);
    lb_Par[i] = new QLabel(this);
    lb_Par[i]->setObjectName("lb_Par" + n);
    lb_Par[i]->setFont(Font("Liberation Serif", 16));
    lb_Par[i]->setGeometry(xs[i], 26, labelWidths[i], 19);
    lbPar_org[i] = new QLabel(this);
    lbPar_org[i]->setObjectName("lbPar" + n + "_org");
    lbPar_org[i]->setGeometry(xs[i], 46, labelWidths[i], 17);
    MaskEd_Par[i] = new QLineEdit(this);
    MaskEd_Par[i]->setObjectName("MaskEd_Par" + n);
    MaskEd_Par[i]->setFont(Font("Liberation Sans", 15));
    MaskEd_Par[i]->setGeometry(xs[i], 65, fieldWidths[i], 25);
    MaskEd_Par[i]->installEventFilter(this);
  }
  lb_SigName = new QLabel("Bezeichnung (z.B. Temperatur)", this);
  lb_SigName->setObjectName("lb_SigName");
  lb_SigName->setGeometry(33, 111, 190, 21);
  lb_SigName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Ed_Signame = new QLineEdit(this);
  Ed_Signame->setObjectName("Ed_Signame");
  Ed_Signame->setGeometry(228, 111, 163, 21);
  Ed_Signame->setMaxLength(kDesignationLength);
  Ed_Signame->installEventFilter(this);

  Bitbt_ok = new QPushButton("OK", this);
  Bitbt_ok->setObjectName("Bitbt_ok");
  Bitbt_ok->setGeometry(143, 143, 124, 27);
  Bitbt_ok->setDefault(true);
  BitBt_Abbruch = new QPushButton("Abbrechen", this);
  BitBt_Abbruch->setObjectName("BitBt_Abbruch");
  BitBt_Abbruch->setGeometry(299, 143, 137, 27);
  connect(Bitbt_ok, &QPushButton::clicked, this, [this] { Bitbt_okClick(); });
  connect(BitBt_Abbruch, &QPushButton::clicked, this, [this] { BitBt_AbbruchClick(); });
  // Escape and the window's close leave the results as they were opened.
  connect(this, &QDialog::rejected, this, [this] { accepted_ = false; });
}

void TtAvo_paramEin::setup(const ParamWindowRequest& r) {
  sTxt_GliedName->setText(FromCp1252(r.title));
  for (int i = 0; i < 3; ++i) {
    lb_Par[i]->setText(FromCp1252(r.labels[i]));
    // The first field is shown whatever fieldVisible[0] says; a hidden one is emptied, so no text
    // from an earlier opening remains.
    const bool shown = i == 0 || r.fieldVisible[i];
    lbPar_org[i]->setText(shown ? FromCp1252(r.shown[i]) : QString());
    MaskEd_Par[i]->blockSignals(true);
    MaskEd_Par[i]->setText(shown ? FromCp1252(r.shown[i]) : QString());
    MaskEd_Par[i]->blockSignals(false);
    MaskEd_Par[i]->setVisible(shown);
  }
  working = result_ = r.values;
  workingDesignation = resultDesignation_ = r.designation.substr(0, kDesignationLength);
  Ed_Signame->setText(FromCp1252(workingDesignation));
  numberKeyUp_ = r.numberKeyUp;
  accepted_ = false;
  // The release of the key that opened the window then finds no press here and does not count as
  // typing in a number field.
  pressedIn_ = nullptr;
  // Whatever had the focus when the window last closed (the OK button after a click), the next
  // opening starts in the first field.
  opening_ = true;
  MaskEd_Par[0]->setFocus(Qt::OtherFocusReason);
  if (MaskEd_Par[0]->hasFocus()) {  // it kept the focus: no focus event comes
    opening_ = false;
    MaskEd_Par[0]->selectAll();
  }
}

ParamWindowResult TtAvo_paramEin::results() const { return {result_, resultDesignation_, accepted_}; }

ParamWindowResult TtAvo_paramEin::run(const ParamWindowRequest& r) {
  setup(r);
  exec();
  return results();
}

bool TtAvo_paramEin::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < 3; ++i) {
    if (watched != MaskEd_Par[i]) continue;
    // Coming back to the window is no entering of the field.
    if (event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // A half-typed number thus survives switching to another window and back, or opening the
      // context menu.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) MaskEd_ParEnter(i);
    }
    if (event->type() == QEvent::KeyPress) pressedIn_ = watched;
    // A release whose press went to another control (Tab into this field) is not typing here.
    if (event->type() == QEvent::KeyRelease && pressedIn_ == watched) MaskEd_ParKeyUp(i);
  }
  if (watched == Ed_Signame) {
    if (event->type() == QEvent::KeyPress) pressedIn_ = watched;
    // No press check is needed: a stray release only copies the same text again.
    if (event->type() == QEvent::KeyRelease) Ed_SignameKeyUp();
  }
  return QDialog::eventFilter(watched, event);
}

// Clearing the field leaves working[i] alone, so entering a field and clicking OK without typing
// returns the earlier number.
void TtAvo_paramEin::MaskEd_ParEnter(int i) {
  if (opening_ && i == 0) {
    opening_ = false;
    MaskEd_Par[i]->selectAll();
    return;
  }
  opening_ = false;
  // The value stays readable in the label above the field.
  MaskEd_Par[i]->clear();
}

void TtAvo_paramEin::MaskEd_ParKeyUp(int i) {
  if (!numberKeyUp_) return;
  QLineEdit* e = MaskEd_Par[i];
  std::string text = ToCp1252(e->text());
  int cursor = e->cursorPosition();
  const std::string before = text;
  // The callback works through references: it may rewrite the text, move the cursor and set
  // working[i]. The key press has already changed the field, so it sees the new text.
  numberKeyUp_(text, cursor, working[i]);
  // setText puts the cursor at the end, so unchanged text is not written back, and rewritten text
  // gets its cursor restored.
  if (text != before) {
    e->setText(FromCp1252(text));
    e->setCursorPosition(cursor);
  }
}

void TtAvo_paramEin::Ed_SignameKeyUp() {
  workingDesignation = ToCp1252(Ed_Signame->text()).substr(0, kDesignationLength);
}

void TtAvo_paramEin::Bitbt_okClick() {
  // The results must be complete before accept(), which ends exec() and lets run() read them.
  result_ = working;
  resultDesignation_ = workingDesignation;
  accepted_ = true;
  accept();
}

// reject() emits rejected, whose handler clears accepted_; Escape takes the same way.
void TtAvo_paramEin::BitBt_AbbruchClick() { reject(); }

}  // namespace tavo
