/*
 * Operates the real file window with simulated clicks and keys and checks its fields, the files on
 * disk and the program's answers. A test describes the window in a FileWindowRequest, open applies
 * and shows it, and the save button hands the name to the request's callback, which may correct
 * the name, ask before overwriting and write the file. Loading leaves the choice in chosenPath
 * instead. The process's current directory is shared state: names without a path refer to it, so
 * the fixture moves it to a test folder and back.
 */
#include "device/qt/file_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "device/qt/qt_host.h"

#include <filesystem>

#include "diagram/dwk_file.h"
#include "ui/file_window.h"
#include "support/shell_fixture.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The real window in a folder of its own; its save button runs the program's save rules on a
// scripted program, which answers the overwrite question.
struct FileWindowTest : ShellFixture {
  TestFolder folder{"tavo_file_window"};
  // Members are initialised before SetUp runs, so this records the directory from before the
  // change.
  fs::path kept = fs::current_path();
  Tfrm_Dateien window{nullptr};
  std::string scriptName;

  void SetUp() override {
    ShellFixture::SetUp();
    fs::current_path(folder.path);
  }
  // TearDown runs before the members are destroyed, so the process has left the test folder by the
  // time the TestFolder object goes.
  void TearDown() override { fs::current_path(kept); }

  // Builds the request for loading, saving or naming a script. A default FileWindowRequest, used
  // in some tests directly, has no mode and configures nothing.
  FileWindowRequest request(FileWindowMode mode) {
    FileWindowRequest r;
    r.mode = mode;
    r.configure = true;
    r.caption = mode == FileWindowMode::Load ? "Blockschaltbild laden" : "Blockschaltbild speichern";
    r.filter = mode == FileWindowMode::ScriptName ? "Acad-Script-Datei (*.scr)|*.scr" : "Blockschaltbild (*.dwk)|*.dwk";
    // Loading needs neither the name field nor the save button, so both are hidden together.
    r.nameVisible = r.saveVisible = mode != FileWindowMode::Load;
    if (mode == FileWindowMode::ScriptName) {
      r.setName = true;
      r.name = "*.scr";
    }
    // The name is passed by reference, so a completed or changed name gets back to the window. The
    // callback captures this, so the fixture has to outlive the request and the window's use of
    // it.
    r.save = [this, mode](std::string& text) { return FileWindowSave(*app, mode, text, scriptName); };
    return r;
  }
  void open(const FileWindowRequest& r) {
    window.setup(r);
    window.show();
    // Pending show, layout and focus events have to be handled first, or the clicks that follow
    // could meet positions that are not final.
    QApplication::processEvents();
  }
  // The field is emptied first, because typed keys would otherwise be mixed with a name that is
  // already there.
  void typeName(const QString& text) {
    window.ED_DateiName->clear();
    QTest::keyClicks(window.ED_DateiName, text);
  }
  // Returns nullptr if the list doesn't show the file, for example because the filter leaves it
  // out, so callers check the item before using it.
  QListWidgetItem* fileItem(const QString& name) {
    auto found = window.LB_Datei->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found[0];
  }
};

TEST_F(FileWindowTest, ControlsSitAtTheirDesignedPlaces) {
  // The places are compared to the pixel, so moving or resizing one of these controls means
  // changing the numbers here as well.
  EXPECT_EQ(window.size(), QSize(729, 389));
  EXPECT_EQ(window.CB_Laufwerk->pos(), QPoint(16, 8));
  EXPECT_EQ(window.CB_Laufwerk->width(), 313);
  EXPECT_EQ(window.CB_Dateifilter->pos(), QPoint(344, 8));
  EXPECT_EQ(window.CB_Dateifilter->width(), 321);
  EXPECT_EQ(window.LB_Dir->geometry(), QRect(16, 32, 313, 241));
  EXPECT_EQ(window.LB_Datei->geometry(), QRect(344, 32, 321, 249));
  EXPECT_EQ(window.ED_DateiName->pos(), QPoint(16, 288));
  EXPECT_EQ(window.ED_DateiName->width(), 313);
  EXPECT_EQ(window.Bt_Speichern->geometry(), QRect(16, 320, 75, 25));
  EXPECT_EQ(window.Bt_Abbruch->geometry(), QRect(104, 320, 75, 25));
  EXPECT_EQ(window.windowTitle(), "Dateien");
  // The designed filter until a command sets another.
  ASSERT_EQ(window.CB_Dateifilter->count(), 2);
  EXPECT_EQ(window.CB_Dateifilter->itemText(1), "Blockschaltbilder");
}

TEST_F(FileWindowTest, DrivesHoldTheRootAndTheHome) {
  const QStringList roots = Tfrm_Dateien::driveRoots();
  EXPECT_TRUE(roots.contains("/"));
  EXPECT_TRUE(roots.contains(QDir::homePath()));
}

TEST_F(FileWindowTest, SavingAsTestWritesTestDwkAndCloses) {
  open(request(FileWindowMode::Save));
  EXPECT_EQ(window.windowTitle(), "Blockschaltbild speichern");
  typeName("test");
  QTest::mouseClick(window.Bt_Speichern, Qt::LeftButton);
  // The missing extension is added by the save rules, and the full name appears in the field
  // through the callback's reference.
  EXPECT_EQ(window.ED_DateiName->text(), "test.dwk");
  EXPECT_TRUE(fs::exists(folder.path / "test.dwk"));
  EXPECT_EQ(host.caption, "tAVoDOS        Aktuelles Blockschaltbild: test.dwk");
  EXPECT_FALSE(window.isVisible());
  // Closing also ends the mode, so the same window can be opened again for another command.
  EXPECT_EQ(window.mode(), FileWindowMode::None);
}

TEST_F(FileWindowTest, NoToTheOverwriteQuestionKeepsTheWindowOpen) {
  WriteFileBytes(folder.path / "test.dwk", "old");
  // The answer has to be set before the click, because the question is asked while the click is
  // being handled.
  host.answerYesNo(false);
  open(request(FileWindowMode::Save));
  typeName("test");
  QTest::mouseClick(window.Bt_Speichern, Qt::LeftButton);
  ASSERT_EQ(host.yesNoQuestions.size(), 1u);
  EXPECT_EQ(host.yesNoQuestions[0], "Die Datei test.dwk existiert bereits!  \xDC" "berschreiben?");
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.mode(), FileWindowMode::Save);
  // The content serves as a marker: had the file been written despite the no, it would no longer
  // read "old".
  EXPECT_EQ(ReadFileBytes(folder.path / "test.dwk"), "old");
}

TEST_F(FileWindowTest, BlanksDoNothing) {
  open(request(FileWindowMode::Save));
  typeName("   ");
  QTest::mouseClick(window.Bt_Speichern, Qt::LeftButton);
  EXPECT_TRUE(window.isVisible());
  // The blanks must not become a file name such as one made of spaces and an extension.
  EXPECT_TRUE(fs::is_empty(folder.path));
  EXPECT_TRUE(host.yesNoQuestions.empty());
}

TEST_F(FileWindowTest, ScriptNamePlotTxtBecomesPlotScr) {
  open(request(FileWindowMode::ScriptName));
  EXPECT_EQ(window.ED_DateiName->text(), "*.scr");
  typeName("plot.txt");
  QTest::mouseClick(window.Bt_Speichern, Qt::LeftButton);
  // The typed extension is replaced, not extended, and the new one is in capitals. The file system
  // may tell upper and lower case apart, so the file is looked up in the same spelling.
  EXPECT_EQ(scriptName, "plot.SCR");
  EXPECT_TRUE(fs::exists(folder.path / "plot.SCR"));
  EXPECT_FALSE(window.isVisible());
}

// The window opens in its first field whatever had the focus before: the name, selected, where
// there is one, else the file list. Enter in the name field saves as the button does.
TEST_F(FileWindowTest, OpensInItsFirstFieldAndEnterInTheNameSaves) {
  open(request(FileWindowMode::Load));
  // Qt reports a focus widget only for the active window, so the window is made active explicitly
  // before the focus is checked.
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), window.LB_Datei);
  // The focus is left on the filter box on purpose, so the second opening has to move it itself to
  // pass.
  window.CB_Dateifilter->setFocus();
  window.reject();

  open(request(FileWindowMode::ScriptName));
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_EQ(focus, window.ED_DateiName);
  EXPECT_EQ(window.ED_DateiName->selectedText(), "*.scr");
  // The preset "*.scr" is selected, so the first key replaces it and the field holds just
  // "plot.txt".
  QTest::keyClicks(focus, "plot.txt");
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_EQ(scriptName, "plot.SCR");
  EXPECT_TRUE(fs::exists(folder.path / "plot.SCR"));
  EXPECT_FALSE(window.isVisible());
}

// A click into the name field selects the old name, so typing replaces it instead of appending.
TEST_F(FileWindowTest, ClickIntoTheNameFieldSelectsTheOldName) {
  open(request(FileWindowMode::Save));
  QApplication::setActiveWindow(&window);
  window.ED_DateiName->setText("regelkreis1.dwk");
  // The focus is moved away first, because only the click that brings the focus into the field
  // selects the text.
  window.Bt_Abbruch->setFocus();
  QApplication::processEvents();
  QTest::mouseClick(window.ED_DateiName, Qt::LeftButton, {}, QPoint(20, 10));
  // The selection is checked only after pending events have run, so it must outlast the click's
  // own cursor placement.
  QApplication::processEvents();
  ASSERT_TRUE(window.ED_DateiName->hasFocus());
  EXPECT_EQ(window.ED_DateiName->selectedText(), QString("regelkreis1.dwk"));
  QTest::keyClicks(window.ED_DateiName, "neu.dwk");
  EXPECT_EQ(window.ED_DateiName->text(), QString("neu.dwk"));
  // A second click in the focused field places the cursor as usual.
  QTest::mouseClick(window.ED_DateiName, Qt::LeftButton, {}, QPoint(2, 10));
  EXPECT_EQ(window.ED_DateiName->selectedText(), QString());
}

TEST_F(FileWindowTest, ClickingAFileInSaveModeNamesIt) {
  WriteFileBytes(folder.path / "kreis.dwk", "x");
  WriteFileBytes(folder.path / "notiz.txt", "x");
  open(request(FileWindowMode::Save));
  EXPECT_EQ(window.LB_Datei->count(), 1);  // only the filter's files
  QListWidgetItem* item = fileItem("kreis.dwk");
  ASSERT_TRUE(item);
  // The item's rectangle is in the coordinates of the list's viewport, so the click has to go
  // there and not to the list widget.
  QTest::mouseClick(window.LB_Datei->viewport(), Qt::LeftButton, {}, window.LB_Datei->visualItemRect(item).center());
  EXPECT_EQ(window.ED_DateiName->text(), "kreis.dwk");
}

TEST_F(FileWindowTest, DoubleClickInLoadModeChoosesTheFileAndCloses) {
  WriteFileBytes(folder.path / "kreis.dwk", "x");
  open(request(FileWindowMode::Load));
  EXPECT_FALSE(window.ED_DateiName->isVisible());
  EXPECT_FALSE(window.Bt_Speichern->isVisible());
  QListWidgetItem* item = fileItem("kreis.dwk");
  ASSERT_TRUE(item);
  // The position is worked out once, before the clicks, since the second one closes the window.
  const QPoint at = window.LB_Datei->visualItemRect(item).center();
  // A real double click begins with an ordinary click on the item, which is repeated here.
  QTest::mouseClick(window.LB_Datei->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(window.LB_Datei->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(window.chosenPath(), (folder.path / "kreis.dwk").string());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FileWindowTest, DoubleClickWithoutModeDoesNothing) {
  WriteFileBytes(folder.path / "kreis.dwk", "x");
  open(request(FileWindowMode::Load));
  window.reject();
  // The earlier load request has set caption and filter, and this one leaves both in place, so the
  // .dwk file is still listed but a double click has no mode to act on.
  open(FileWindowRequest{});  // Directory: no mode, as left
  EXPECT_EQ(window.windowTitle(), "Blockschaltbild laden");
  QListWidgetItem* item = fileItem("kreis.dwk");
  ASSERT_TRUE(item);
  const QPoint at = window.LB_Datei->visualItemRect(item).center();
  QTest::mouseClick(window.LB_Datei->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(window.LB_Datei->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(window.chosenPath(), "");
  EXPECT_TRUE(window.isVisible());
}

// Enter on the chosen file is the keyboard's double click: it loads in load mode, and does nothing
// without a mode.
TEST_F(FileWindowTest, EnterInTheFileListActsAsTheDoubleClick) {
  WriteFileBytes(folder.path / "kreis.dwk", "x");
  WriteFileBytes(folder.path / "strecke.dwk", "x");
  // Return is the main key and Enter the one on the number pad; Qt reports them as different keys,
  // so both are tried.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    open(request(FileWindowMode::Load));
    window.LB_Datei->setFocus();
    // The second file is chosen, so a window that simply took the first entry would fail.
    window.LB_Datei->setCurrentItem(fileItem("strecke.dwk"));
    QTest::keyClick(window.LB_Datei, key);
    EXPECT_EQ(window.chosenPath(), (folder.path / "strecke.dwk").string());
    EXPECT_FALSE(window.isVisible());
  }
  open(FileWindowRequest{});
  window.LB_Datei->setCurrentItem(fileItem("kreis.dwk"));
  QTest::keyClick(window.LB_Datei, Qt::Key_Return);
  // The loop has just chosen strecke.dwk, so an empty path also shows that opening the window
  // forgets the previous choice.
  EXPECT_EQ(window.chosenPath(), "");
  EXPECT_TRUE(window.isVisible());
}

TEST_F(FileWindowTest, ChoosingAFolderChangesTheCurrentDirectory) {
  fs::create_directory(folder.path / "unter");
  open(FileWindowRequest{});
  // Only the end of the entry is compared, so text the list may put in front of the folder's name
  // doesn't matter.
  auto found = window.LB_Dir->findItems("unter", Qt::MatchEndsWith);
  ASSERT_EQ(found.size(), 1);
  const QPoint at = window.LB_Dir->visualItemRect(found[0]).center();
  QTest::mouseClick(window.LB_Dir->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(window.LB_Dir->viewport(), Qt::LeftButton, {}, at);
  // The double click changes the directory of the whole process, not just the list, and TearDown
  // sets it back.
  EXPECT_EQ(fs::current_path(), folder.path / "unter");
}

TEST(QuestionBox, AsksWithJaAndNein) {
  QMessageBox box(QMessageBox::Question, "tAVo", "?", QMessageBox::Yes | QMessageBox::No);
  // The box is never shown, so the test doesn't wait for an answer. The & in the texts marks the
  // shortcut letter, J or N.
  GermanYesNoButtons(box);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString("&Ja"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QString("&Nein"));
}

}  // namespace
}  // namespace tavo
