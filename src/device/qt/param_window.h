// TtAvo_paramEin: the window in which the parameters of a block or a source are entered.
#pragma once

#include <QDialog>

namespace tavo {

class TtAvo_paramEin : public QDialog {
  Q_OBJECT
 public:
  explicit TtAvo_paramEin(QWidget* parent);
};

}  // namespace tavo
