// Tfrm_Dateien: the file window for loading and saving diagrams, choosing the working directory
// and naming script files. Fixed geometry: every control at its designed place and size.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "device/host.h"

namespace tavo {

class Tfrm_Dateien : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_Dateien(QWidget* parent);

  // Puts the window into the request's mode (and, when asked, its caption, filter, name and
  // controls); setup and show for a window a test drives, run for the modal use.
  void setup(const FileWindowRequest& request);
  std::string chosenPath() const { return chosenPath_; }
  std::string run(const FileWindowRequest& request);
  FileWindowMode mode() const { return mode_; }

  // Makes the folder the process's current directory and shows it.
  void changeDirectory(const QString& path);
  // Sets the filter list from pairs of description and pattern separated by "|".
  void setFilter(const std::string& filter);
  // The drives: the file system's root, the user's home and mounted volumes.
  static QStringList driveRoots();

  QComboBox* CB_Laufwerk;
  QComboBox* CB_Dateifilter;
  QListWidget* LB_Dir;
  QListWidget* LB_Datei;
  QLineEdit* ED_DateiName;
  QPushButton* Bt_Speichern;
  QPushButton* Bt_Abbruch;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int r) override;

 private:
  void LB_DateiDblClick();
  void LB_DateiKeyUp();
  void LB_DateiMouseUp();
  void Bt_SpeichernClick();
  void Bt_AbbruchClick();
  void fillDirectoryList();
  void fillFileList();
  QString selectedFile() const;

  FileWindowMode mode_ = FileWindowMode::None;
  std::function<bool(std::string&)> save_;
  std::string chosenPath_;
  bool selectOnRelease_ = false;  // the name field got the focus by a click still held
};

}  // namespace tavo
