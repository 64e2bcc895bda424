// Ttv_popwin: the modal error window with one text and an OK button.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace tavo {

class Ttv_popwin : public QDialog {
  Q_OBJECT
 public:
  explicit Ttv_popwin(QWidget* parent);
  // Shows message whole: a text wider than the window widens it (the OK button stays centred).
  void setMessage(const QString& message);
  QLabel* StTxt;
  QPushButton* BitBtn_ok;
};

}  // namespace tavo
