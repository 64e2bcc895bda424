#include "device/qt/param_window.h"

namespace tavo {

TtAvo_paramEin::TtAvo_paramEin(QWidget* parent) : QDialog(parent) {
  setObjectName("tAvo_paramEin");
  setModal(true);
}

}  // namespace tavo
