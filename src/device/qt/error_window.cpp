/*
 * Builds a fixed-size modal dialog whose label and button belong to it as child widgets, and
 * refits its width to each new message.
 */
#include "device/qt/error_window.h"

#include <algorithm>

namespace tavo {

namespace {
constexpr int kWidth = 446, kHeight = 147;
}  // namespace

Ttv_popwin::Ttv_popwin(QWidget* parent) : QDialog(parent) {
  setObjectName("tv_popwin");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  setModal(true);
  setFixedSize(kWidth, kHeight);
  StTxt = new QLabel(this);
  StTxt->setObjectName("StTxt");
  QFont f("Liberation Serif");
  f.setPixelSize(20);
  StTxt->setFont(f);
  StTxt->move(56, 16);
  BitBtn_ok = new QPushButton("OK", this);
  BitBtn_ok->setObjectName("BitBtn_ok");
  BitBtn_ok->setGeometry(136, 48, 153, 81);
  connect(BitBtn_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Ttv_popwin::setMessage(const QString& message) {
  StTxt->setText(message);
  // The label must take its new size before its width is read below.
  StTxt->adjustSize();
  // The left margin of 56 is repeated on the right: a text 400 wide gives 512 and puts the button
  // at 179, while one 300 wide keeps the minimum of 446.
  const int width = std::max(kWidth, StTxt->x() * 2 + StTxt->width());
  setFixedSize(width, kHeight);
  BitBtn_ok->move((width - BitBtn_ok->width()) / 2, BitBtn_ok->y());
}

}  // namespace tavo
