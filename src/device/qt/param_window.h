// TtAvo_paramEin: the window in which the parameters of a block or a source, and the single-value
// settings, are entered. Fixed geometry: every control at its designed place and size.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <functional>
#include <string>

#include "device/host.h"

namespace tavo {

class TtAvo_paramEin : public QDialog {
  Q_OBJECT
 public:
  explicit TtAvo_paramEin(QWidget* parent);

  // Fills the window as OpenParams does; setup and show for a window a test drives, run for the
  // modal use.
  void setup(const ParamWindowRequest& request);
  ParamWindowResult results() const;
  ParamWindowResult run(const ParamWindowRequest& request);

  QLabel* sTxt_GliedName;
  std::array<QLabel*, 3> lb_Par{};
  std::array<QLabel*, 3> lbPar_org{};
  std::array<QLineEdit*, 3> MaskEd_Par{};
  QLabel* lb_SigName;
  QLineEdit* Ed_Signame;
  QPushButton* Bitbt_ok;
  QPushButton* BitBt_Abbruch;

  // The working values, as the key releases leave them.
  std::array<double, 3> working{};
  std::string workingDesignation;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MaskEd_ParEnter(int i);
  void MaskEd_ParKeyUp(int i);
  void Ed_SignameKeyUp();
  void Bitbt_okClick();
  void BitBt_AbbruchClick();

  std::array<double, 3> result_{};
  std::string resultDesignation_;
  bool accepted_ = false;
  std::function<void(std::string&, int&, double&)> numberKeyUp_;
  QObject* pressedIn_ = nullptr;  // the control that got the last key press
  // The window opens with the focus in the first field, its value selected rather than emptied:
  // typing replaces it, OK alone keeps it.
  bool opening_ = false;
};

}  // namespace tavo
