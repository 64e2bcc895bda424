#include "device/qt/file_window.h"

namespace tavo {

Tfrm_Dateien::Tfrm_Dateien(QWidget* parent) : QDialog(parent) {
  setObjectName("frm_Dateien");
  setModal(true);
}

}  // namespace tavo
