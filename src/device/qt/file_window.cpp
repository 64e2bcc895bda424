#include "device/qt/file_window.h"

#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QStorageInfo>

#include "device/text_codec.h"

namespace tavo {
namespace {

constexpr int kPathRole = Qt::UserRole;
const char* const kDesignedFilter = "Alle Dateien(*.*)|*.*|Blockschaltbilder|*.dwk";

// Paths go to the file system in its own encoding; the program's texts are Windows-1252.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString PathText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

Tfrm_Dateien::Tfrm_Dateien(QWidget* parent) : QDialog(parent) {
  setObjectName("frm_Dateien");
  setModal(true);
  setWindowTitle("Dateien");
  setFixedSize(729, 389);
  QFont f("Liberation Sans");
  f.setPixelSize(11);
  setFont(f);

  CB_Laufwerk = new QComboBox(this);
  CB_Laufwerk->setObjectName("CB_Laufwerk");
  CB_Laufwerk->setGeometry(16, 8, 313, 21);
  CB_Dateifilter = new QComboBox(this);
  CB_Dateifilter->setObjectName("CB_Dateifilter");
  CB_Dateifilter->setGeometry(344, 8, 321, 21);
  LB_Dir = new QListWidget(this);
  LB_Dir->setObjectName("LB_Dir");
  LB_Dir->setGeometry(16, 32, 313, 241);
  LB_Datei = new QListWidget(this);
  LB_Datei->setObjectName("LB_Datei");
  LB_Datei->setGeometry(344, 32, 321, 249);
  ED_DateiName = new QLineEdit(this);
  ED_DateiName->setObjectName("ED_DateiName");
  ED_DateiName->setGeometry(16, 288, 313, 21);
  Bt_Speichern = new QPushButton("Speichern", this);
  Bt_Speichern->setObjectName("Bt_Speichern");
  Bt_Speichern->setGeometry(16, 320, 75, 25);
  Bt_Speichern->setAutoDefault(false);
  Bt_Abbruch = new QPushButton("Abbruch", this);
  Bt_Abbruch->setObjectName("Bt_Abbruch");
  Bt_Abbruch->setGeometry(104, 320, 75, 25);
  Bt_Abbruch->setAutoDefault(false);

  for (const QString& root : driveRoots()) CB_Laufwerk->addItem(root, root);
  setFilter(kDesignedFilter);

  connect(CB_Laufwerk, &QComboBox::activated, this,
          [this](int i) { changeDirectory(CB_Laufwerk->itemData(i).toString()); });
  connect(CB_Dateifilter, &QComboBox::currentIndexChanged, this, [this] { fillFileList(); });
  connect(LB_Dir, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { changeDirectory(item->data(kPathRole).toString()); });
  connect(LB_Datei, &QListWidget::itemDoubleClicked, this, [this] { LB_DateiDblClick(); });
  LB_Datei->installEventFilter(this);
  ED_DateiName->installEventFilter(this);
  LB_Datei->viewport()->installEventFilter(this);
  connect(Bt_Speichern, &QPushButton::clicked, this, [this] { Bt_SpeichernClick(); });
  // Enter in the name field saves as the button does.
  connect(ED_DateiName, &QLineEdit::returnPressed, this, [this] {
    if (!Bt_Speichern->isHidden()) Bt_SpeichernClick();
  });
  connect(Bt_Abbruch, &QPushButton::clicked, this, [this] { Bt_AbbruchClick(); });

  fillDirectoryList();
  fillFileList();
}

QStringList Tfrm_Dateien::driveRoots() {
  QStringList roots{QDir::rootPath(), QDir::homePath()};
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    const QString p = v.rootPath();
    if (v.isValid() && v.isReady() && (p.startsWith("/media/") || p.startsWith("/mnt/") || p.startsWith("/run/media/")))
      if (!roots.contains(p)) roots << p;
  }
  return roots;
}

void Tfrm_Dateien::setFilter(const std::string& filter) {
  const QStringList parts = FromCp1252(filter).split('|');
  CB_Dateifilter->blockSignals(true);
  CB_Dateifilter->clear();
  for (int i = 0; i + 1 < parts.size(); i += 2) CB_Dateifilter->addItem(parts[i], parts[i + 1]);
  CB_Dateifilter->setCurrentIndex(0);
  CB_Dateifilter->blockSignals(false);
  fillFileList();
}

void Tfrm_Dateien::setup(const FileWindowRequest& r) {
  mode_ = r.mode;
  save_ = r.save;
  chosenPath_.clear();
  if (r.configure) {
    setWindowTitle(FromCp1252(r.caption));
    setFilter(r.filter);
    ED_DateiName->setVisible(r.nameVisible);
    Bt_Speichern->setVisible(r.saveVisible);
    Bt_Abbruch->setVisible(r.cancelVisible);
    if (r.setName) ED_DateiName->setText(PathText(r.name));
  }
  // The lists show the current directory, wherever it was changed since.
  fillDirectoryList();
  fillFileList();
  // The window opens in its first field, whichever control had the focus when it last closed:
  // the name, selected so that typing replaces it, or the file list when there is no name.
  QWidget* first = ED_DateiName->isHidden() ? static_cast<QWidget*>(LB_Datei) : ED_DateiName;
  first->setFocus(Qt::OtherFocusReason);
  if (first == ED_DateiName) ED_DateiName->selectAll();
}

std::string Tfrm_Dateien::run(const FileWindowRequest& r) {
  setup(r);
  exec();
  return chosenPath_;
}

void Tfrm_Dateien::done(int r) {
  // The mode ends whichever way the window closes.
  mode_ = FileWindowMode::None;
  save_ = nullptr;
  QDialog::done(r);
}

void Tfrm_Dateien::changeDirectory(const QString& path) {
  if (path.isEmpty() || !QDir::setCurrent(path)) return;
  fillDirectoryList();
  fillFileList();
}

void Tfrm_Dateien::fillDirectoryList() {
  LB_Dir->clear();
  const QString current = QDir::currentPath();
  // The folders from the root down to the current one, then the current one's subfolders.
  QStringList chain;
  for (QDir d(current);; ) {
    chain.prepend(d.absolutePath());
    if (d.isRoot() || !d.cdUp()) break;
  }
  int depth = 0;
  for (const QString& p : chain) {
    const QString name = depth == 0 ? p : QFileInfo(p).fileName();
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, LB_Dir);
    item->setData(kPathRole, p);
    ++depth;
  }
  LB_Dir->setCurrentRow(LB_Dir->count() - 1);
  const QStringList subs = QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QString& s : subs) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + s, LB_Dir);
    item->setData(kPathRole, QDir(current).absoluteFilePath(s));
  }
  for (int i = 0; i < CB_Laufwerk->count(); ++i) {
    const QString root = CB_Laufwerk->itemData(i).toString();
    if (current == root || current.startsWith(root.endsWith('/') ? root : root + '/')) CB_Laufwerk->setCurrentIndex(i);
  }
}

void Tfrm_Dateien::fillFileList() {
  LB_Datei->clear();
  QString pattern = CB_Dateifilter->currentData().toString();
  QStringList patterns;
  for (QString p : pattern.split(';', Qt::SkipEmptyParts)) patterns << (p.trimmed() == "*.*" ? "*" : p.trimmed());
  if (patterns.isEmpty()) patterns << "*";
  // Names are matched without regard to letter case, as the program's files always were.
  LB_Datei->addItems(QDir::current().entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString Tfrm_Dateien::selectedFile() const {
  QListWidgetItem* item = LB_Datei->currentItem();
  return item ? item->text() : QString();
}

bool Tfrm_Dateien::eventFilter(QObject* watched, QEvent* event) {
  // The name field selects its whole text when it gets the focus, as save dialogs do, so typing
  // replaces the old name; the click that brought the focus would otherwise place the cursor.
  if (watched == ED_DateiName && event->type() == QEvent::FocusIn) {
    ED_DateiName->selectAll();
    selectOnRelease_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
  }
  if (watched == ED_DateiName && event->type() == QEvent::MouseButtonRelease && selectOnRelease_) {
    selectOnRelease_ = false;
    ED_DateiName->selectAll();
  }
  // Enter in the file list chooses the file as a double click does, so a diagram loads from the keyboard.
  if (watched == LB_Datei && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      LB_DateiDblClick();
      return true;
    }
  }
  if (watched == LB_Datei && event->type() == QEvent::KeyRelease) LB_DateiKeyUp();
  if (watched == LB_Datei->viewport() && event->type() == QEvent::MouseButtonRelease) LB_DateiMouseUp();
  return QDialog::eventFilter(watched, event);
}

void Tfrm_Dateien::LB_DateiMouseUp() {
  if ((mode_ == FileWindowMode::Save || mode_ == FileWindowMode::ScriptName) && !selectedFile().isEmpty())
    ED_DateiName->setText(selectedFile());
}

void Tfrm_Dateien::LB_DateiKeyUp() { LB_DateiMouseUp(); }

void Tfrm_Dateien::LB_DateiDblClick() {
  const QString name = selectedFile();
  if (name.isEmpty()) return;
  switch (mode_) {
    case FileWindowMode::Load:
      chosenPath_ = PathBytes(QDir::current().absoluteFilePath(name));
      accept();
      break;
    case FileWindowMode::Save:
    case FileWindowMode::ScriptName:
      ED_DateiName->setText(name);
      Bt_SpeichernClick();
      break;
    case FileWindowMode::None: break;
  }
}

void Tfrm_Dateien::Bt_SpeichernClick() {
  if (!save_ || (mode_ != FileWindowMode::Save && mode_ != FileWindowMode::ScriptName)) return;
  std::string text = PathBytes(ED_DateiName->text());
  const bool close = save_(text);
  ED_DateiName->setText(PathText(text));
  fillFileList();
  if (close) accept();
}

void Tfrm_Dateien::Bt_AbbruchClick() { reject(); }

}  // namespace tavo
