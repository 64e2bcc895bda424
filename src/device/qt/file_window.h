// Tfrm_Dateien: the file window for loading and saving diagrams.
#pragma once

#include <QDialog>

namespace tavo {

class Tfrm_Dateien : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_Dateien(QWidget* parent);
};

}  // namespace tavo
