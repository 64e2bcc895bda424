#include "device/qt/error_window.h"

namespace tavo {

Ttv_popwin::Ttv_popwin(QWidget* parent) : QDialog(parent) {
  setObjectName("tv_popwin");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  setModal(true);
  setFixedSize(446, 147);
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

}  // namespace tavo
