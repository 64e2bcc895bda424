/*
 * Drives the load, save, script-name, directory and clear commands against a scripted host and
 * checks what reaches the disk, the caption and the diagram. A test first queues on host the
 * window actions and yes/no answers the command is to consume, then calls the command, and last
 * reads what host recorded: window requests, questions, messages and caption. The queue has to be
 * filled before the call, since the command runs to its end inside it. The fixture moves the
 * process into a test folder, so plain names such as test.dwk end up there.
 */
#include "editor/file_commands.h"
#include "ui/file_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "diagram/dwk_file.h"
#include "editor/editor_tools.h"
#include "ui/diagram_files.h"
#include "support/shell_fixture.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The script column chains both helpers: "a.b.c" already has an extension, so WithDefaultExtension
// leaves it, and ScriptFileName cuts at the first dot of the last path part, giving a.SCR. A dot
// in a folder name does not count, so dir.x/plot still gets its extension, while the bare dot of
// "test." does count as one.
TEST(FileNaming, DefaultExtensionAndScriptName) {
  const struct {
    const char* name;
    const char* dwk;
    const char* script;
  } cases[] = {
      {"test", "test.dwk", "test.SCR"},
      {"plot.txt", "plot.txt", "plot.SCR"},
      {"a.b.c", "a.b.c", "a.SCR"},
      {"dir.x/plot", "dir.x/plot.dwk", "dir.x/plot.SCR"},
      {"test.", "test.", "test.SCR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithDefaultExtension(c.name, ".dwk"), c.dwk) << c.name;
    EXPECT_EQ(ScriptFileName(WithDefaultExtension(c.name, ".SCR")), c.script) << c.name;
  }
  // The literal is split after \xDC because a hex escape takes in all hex digits that follow, and
  // the "be" of the next word would be read as part of it.
  EXPECT_EQ(OverwriteQuestion("test.dwk"), "Die Datei test.dwk existiert bereits!  \xDC" "berschreiben?");
}

// Runs each test in a folder of its own as the process's current directory.
struct FileCommandsTest : ShellFixture {
  TestFolder folder{"tavo_file_commands"};
  // Holds the directory from before SetUp changes it, so that TearDown can return there; the
  // fixture, and with it folder, is destroyed only after TearDown.
  fs::path kept = fs::current_path();
  void SetUp() override {
    ShellFixture::SetUp();
    fs::current_path(folder.path);
  }
  void TearDown() override { fs::current_path(kept); }
  // Gives the expected file content by writing the diagram in memory as it is now. The tests call
  // it after the save, so whatever the save itself changes in the diagram is included.
  std::string diagramBytes() {
    std::string out;
    WriteDiagram(app->diagram, out);
    return out;
  }
  // Marks the cell (2,3), which later tests look at to tell whether the diagram was kept, loaded
  // or discarded.
  void putBlock() {
    Element(app->diagram, 2, 3).kind = KindPT1;
    Element(app->diagram, 2, 3).param1 = 4.5;
  }
};

// One Cancel per command opens and closes each window at once. The requests are recorded in call
// order, so index 0 is the load, 1 the save and 2 the script name.
TEST_F(FileCommandsTest, WindowIsSetUpForEachCommand) {
  host.fileAction(FileAction::Cancel).fileAction(FileAction::Cancel).fileAction(FileAction::Cancel);
  LoadCommand(*app);
  SaveCommand(*app);
  ChooseScriptName(*app);
  ASSERT_EQ(host.fileRequests.size(), 3u);
  const FileWindowRequest& load = host.fileRequests[0];
  EXPECT_EQ(load.mode, FileWindowMode::Load);
  EXPECT_EQ(load.caption, "Blockschaltbild laden");
  EXPECT_EQ(load.filter, "Blockschaltbild (*.dwk)|*.dwk");
  EXPECT_FALSE(load.nameVisible);
  EXPECT_FALSE(load.saveVisible);
  const FileWindowRequest& save = host.fileRequests[1];
  EXPECT_EQ(save.mode, FileWindowMode::Save);
  EXPECT_EQ(save.caption, "Blockschaltbild speichern");
  EXPECT_TRUE(save.nameVisible && save.saveVisible && save.cancelVisible);
  // The save request brings no name of its own, unlike the script request below, which presets
  // "*.scr".
  EXPECT_FALSE(save.setName);
  const FileWindowRequest& script = host.fileRequests[2];
  EXPECT_EQ(script.mode, FileWindowMode::ScriptName);
  EXPECT_EQ(script.caption, "Diagramm als ACAD-Script-Datei speichern");
  EXPECT_EQ(script.filter, "Acad-Script-Datei (*.scr)|*.scr");
  EXPECT_TRUE(script.setName);
  EXPECT_EQ(script.name, "*.scr");
}

// The typed "test" has no extension, so .dwk is added, and the name field, the caption and the
// file all carry the completed name. No file of that name exists yet, hence no question.
TEST_F(FileCommandsTest, SavingAsTestWritesTestDwkAndNamesIt) {
  putBlock();
  host.fileAction(FileAction::Type, "test").fileAction(FileAction::Save);
  SaveCommand(*app);
  EXPECT_EQ(host.fileNameText, "test.dwk");
  EXPECT_EQ(host.caption, "tAVoDOS        Aktuelles Blockschaltbild: test.dwk");
  EXPECT_EQ(ReadFileBytes("test.dwk"), diagramBytes());
  EXPECT_TRUE(host.yesNoQuestions.empty());
}

// A single SaveCommand uses up all four actions: after the No the window stays open, and the
// second name is typed into the same window. other.dwk does not exist, so the question count stays
// at one.
TEST_F(FileCommandsTest, NoToTheOverwriteQuestionKeepsTheWindowAndTheFile) {
  WriteFileBytes("test.dwk", "old");
  host.answerYesNo(false);
  host.fileAction(FileAction::Type, "test").fileAction(FileAction::Save).fileAction(FileAction::Type, "other");
  host.fileAction(FileAction::Save);
  SaveCommand(*app);
  ASSERT_EQ(host.yesNoQuestions.size(), 1u);
  EXPECT_EQ(host.yesNoQuestions[0], "Die Datei test.dwk existiert bereits!  \xDC" "berschreiben?");
  EXPECT_EQ(ReadFileBytes("test.dwk"), "old");
  EXPECT_EQ(ReadFileBytes("other.dwk"), diagramBytes());
}

// Select takes the name from the list with its extension, and the Yes lets the save go on. The
// block makes sure that more than an empty diagram is written.
TEST_F(FileCommandsTest, YesToTheOverwriteQuestionReplacesTheFile) {
  WriteFileBytes("test.dwk", "old");
  putBlock();
  host.answerYesNo(true);
  host.fileAction(FileAction::Select, "test.dwk").fileAction(FileAction::Save);
  SaveCommand(*app);
  EXPECT_EQ(ReadFileBytes("test.dwk"), diagramBytes());
}

// The search for an existing file ignores case: "test" becomes test.dwk, which matches TEST.DWK,
// and the spelling on disk is then used for the question and the write. The last check needs a
// file system that tells the two spellings apart.
TEST_F(FileCommandsTest, ExistingFileInOtherLettersIsTheOneAskedAboutAndWritten) {
  WriteFileBytes("TEST.DWK", "old");
  host.answerYesNo(true);
  host.fileAction(FileAction::Type, "test").fileAction(FileAction::Save);
  SaveCommand(*app);
  EXPECT_EQ(host.yesNoQuestions.at(0), OverwriteQuestion("TEST.DWK"));
  EXPECT_EQ(ReadFileBytes("TEST.DWK"), diagramBytes());
  EXPECT_FALSE(fs::exists(folder.path / "test.dwk"));
}

// The Yes answers are queued so that a question about overwriting, should one come, cannot be what
// stops the save. The final is_fifo checks show that the pipes were neither replaced by regular
// files nor removed.
TEST_F(FileCommandsTest, SavingOverAPipeIsRefusedForDiagramsAndScripts) {
  ASSERT_EQ(::mkfifo("pipe.dwk", 0600), 0);
  ASSERT_EQ(::mkfifo("pipe.SCR", 0600), 0);
  host.answerYesNo(true).answerYesNo(true);
  // One round for each command: a refused save leaves the window open, so each needs its own
  // Cancel to end.
  host.fileAction(FileAction::Type, "pipe").fileAction(FileAction::Save).fileAction(FileAction::Cancel);
  host.fileAction(FileAction::Type, "pipe").fileAction(FileAction::Save).fileAction(FileAction::Cancel);
  SaveCommand(*app);
  EXPECT_EQ(ChooseScriptName(*app), "");
  ASSERT_EQ(host.errorMessages.size(), 2u);
  EXPECT_EQ(host.errorMessages[0],
            " Die Datei pipe.dwk konnte nicht gespeichert werden! pipe.dwk ist keine gew\xF6hnliche Datei ");
  EXPECT_EQ(host.errorMessages[1],
            " Die Datei pipe.SCR konnte nicht gespeichert werden! pipe.SCR ist keine gew\xF6hnliche Datei ");
  EXPECT_TRUE(fs::is_fifo("pipe.dwk"));
  EXPECT_TRUE(fs::is_fifo("pipe.SCR"));
}

// A file loaded with problems lost what could not be read: the first save over it keeps the old
// file as NAME.bak and says so; later saves, and saves of clean files, keep no copy.
TEST_F(FileCommandsTest, FirstSaveOverAFileLoadedWithProblemsKeepsTheOldOne) {
  // The second record has 99 where the good one has 1. That makes the load report one problem yet
  // still succeed, which is the state that calls for a backup.
  const std::string damaged = "G: PT1          1 1   1 1 1 0 0\r\nG: PT1          1 99   1 1 1 0 0\r\n";
  WriteFileBytes("plant.dwk", damaged);
  WriteFileBytes("clean.dwk", "G: PT1          1 1   1 1 1 0 0\r\n");
  ASSERT_TRUE(LoadDiagramFile(*app, "plant.dwk"));
  ASSERT_EQ(host.errorMessages.size(), 1u);
  // Two rounds are needed to see that the backup is made once. If the second save made one too,
  // plant.dwk.bak would hold the result of the first save and no longer the damaged text.
  for (int save = 1; save <= 2; ++save) {
    host.answerYesNo(true);
    host.fileAction(FileAction::Type, "plant").fileAction(FileAction::Save);
    SaveCommand(*app);
  }
  EXPECT_EQ(ReadFileBytes("plant.dwk.bak"), damaged) << "the second save did not replace the backup";
  EXPECT_EQ(ReadFileBytes("plant.dwk"), diagramBytes());
  ASSERT_EQ(host.informationMessages.size(), 1u);
  EXPECT_EQ(host.informationMessages[0],
            " Die alte Fassung ist als plant.dwk.bak erhalten, weil beim Laden nicht alles gelesen werden konnte. ");

  ASSERT_TRUE(LoadDiagramFile(*app, "clean.dwk"));
  host.answerYesNo(true);
  host.fileAction(FileAction::Type, "clean").fileAction(FileAction::Save);
  SaveCommand(*app);
  EXPECT_FALSE(fs::exists("clean.dwk.bak"));
  // Still the one message from plant.dwk: the save over the clean file added none.
  EXPECT_EQ(host.informationMessages.size(), 1u);
}

// Save with an empty or blank name writes nothing, asks nothing of the disk and leaves the window
// open, which is why a Cancel follows. The name field still holds exactly what was typed, so not
// even the extension was added.
TEST_F(FileCommandsTest, NameOfBlanksDoesNothing) {
  const std::string caption = host.caption;
  for (const char* name : {"", "   "}) {
    host.fileAction(FileAction::Type, name).fileAction(FileAction::Save).fileAction(FileAction::Cancel);
    SaveCommand(*app);
    EXPECT_EQ(host.fileNameText, name);
  }
  EXPECT_TRUE(fs::is_empty(folder.path));
  EXPECT_EQ(host.caption, caption);
}

// On POSIX systems the asterisk is an ordinary character in file names, so without a check a file
// literally called *.dwk would appear. The single error message shows that the refusal is not
// silent.
TEST_F(FileCommandsTest, WildcardNameIsNotCreated) {
  host.fileAction(FileAction::Type, "*.dwk").fileAction(FileAction::Save).fileAction(FileAction::Cancel);
  SaveCommand(*app);
  EXPECT_TRUE(fs::is_empty(folder.path));
  EXPECT_EQ(host.errorMessages.size(), 1u);
}

// For scripts a given extension is replaced, not kept as it is for diagrams. Choosing the name
// already creates the file, with 0 bytes, and the caption stays because it names the diagram.
TEST_F(FileCommandsTest, ScriptNamePlotTxtBecomesPlotScr) {
  const std::string caption = host.caption;
  host.fileAction(FileAction::Type, "plot.txt").fileAction(FileAction::Save);
  EXPECT_EQ(ChooseScriptName(*app), "plot.SCR");
  EXPECT_TRUE(fs::exists(folder.path / "plot.SCR"));
  EXPECT_EQ(fs::file_size(folder.path / "plot.SCR"), 0u);
  EXPECT_FALSE(fs::exists(folder.path / "plot.txt"));
  EXPECT_EQ(host.caption, caption);
}

// An empty result stands for "no script" and comes about in two ways: a No to the question
// followed by Cancel, since the window stays open after the No, and a Cancel straight away.
TEST_F(FileCommandsTest, ScriptNameIsEmptyAfterCancelOrNo) {
  WriteFileBytes("kurve.scr", "keep");
  host.answerYesNo(false);
  host.fileAction(FileAction::Select, "kurve.scr").fileAction(FileAction::Save).fileAction(FileAction::Cancel);
  EXPECT_EQ(ChooseScriptName(*app), "");
  // The question keeps the spelling on disk, kurve.scr, although a new script name would end in
  // .SCR.
  EXPECT_EQ(host.yesNoQuestions.at(0), OverwriteQuestion("kurve.scr"));
  EXPECT_EQ(ReadFileBytes("kurve.scr"), "keep");
  host.fileAction(FileAction::Cancel);
  EXPECT_EQ(ChooseScriptName(*app), "");
}

TEST_F(FileCommandsTest, DoubleClickLoadsAndNamesTheDiagram) {
  putBlock();
  // EndTime lies outside the element cells, so the test also shows that the diagram's general
  // settings survive saving and loading.
  app->diagram.EndTime = 12.0;
  ASSERT_TRUE(SaveDiagram(*app, "kreis.dwk"));
  ResetDiagram(app->diagram);
  host.answerYesNo(true);  // the emptied diagram is a change
  host.fileAction(FileAction::DoubleClick, "kreis.dwk");
  LoadCommand(*app);
  EXPECT_EQ(Element(app->diagram, 2, 3).kind, KindPT1);
  EXPECT_EQ(app->diagram.EndTime, 12.0);
  EXPECT_EQ(host.caption, "tAVoDOS        Aktuelles Blockschaltbild: kreis.dwk");
}

// A failed load must leave diagram and caption as they were. The block at (2,3) would be gone if
// the diagram were emptied before the file turned out to be missing.
TEST_F(FileCommandsTest, UnreadableFileIsReportedAndTheCaptionStays) {
  putBlock();
  const std::string caption = host.caption;
  host.fileAction(FileAction::DoubleClick, "fehlt.dwk");
  LoadCommand(*app);
  EXPECT_EQ(host.caption, caption);
  EXPECT_EQ(Element(app->diagram, 2, 3).kind, KindPT1);
  ASSERT_EQ(host.errorMessages.size(), 1u);
  EXPECT_NE(host.errorMessages[0].find("fehlt.dwk"), std::string::npos);
}

// The alarm guards against a hang: its signal ends the whole process after 60 seconds. It is
// switched off right after the command, as it would otherwise strike in a later test.
TEST_F(FileCommandsTest, LoadingAPipeAsksNothingAndIsReportedWithoutWaitingForIt) {
  putBlock();
  ASSERT_EQ(::mkfifo("pipe.dwk", 0600), 0);
  ::alarm(60);  // opening the pipe for reading would wait for a writer: end the test instead
  host.fileAction(FileAction::DoubleClick, "pipe.dwk");
  LoadCommand(*app);
  ::alarm(0);
  // The block is an unsaved change, for which loading a regular file would ask first. The pipe is
  // turned down before that question.
  EXPECT_TRUE(host.yesNoQuestions.empty());
  EXPECT_EQ(Element(app->diagram, 2, 3).kind, KindPT1);
  ASSERT_EQ(host.errorMessages.size(), 1u);
  EXPECT_NE(host.errorMessages[0].find("pipe.dwk"), std::string::npos);
}

// The cancelled load leaves its caption in the window. The directory request has mode None and
// configures nothing, so that caption stays, and a double click on a diagram file loads nothing;
// only the Cancel ends the command.
TEST_F(FileCommandsTest, DirectoryAfterCancelledLoadHasNoModeAndKeepsTheWindow) {
  putBlock();
  ASSERT_TRUE(SaveDiagram(*app, "kreis.dwk"));
  ResetDiagram(app->diagram);
  host.fileAction(FileAction::Cancel);
  LoadCommand(*app);
  host.fileAction(FileAction::DoubleClick, "kreis.dwk").fileAction(FileAction::Cancel);
  DirectoryCommand(*app);
  EXPECT_EQ(Element(app->diagram, 2, 3).kind, KindNone);
  ASSERT_EQ(host.fileRequests.size(), 2u);
  EXPECT_EQ(host.fileRequests[1].mode, FileWindowMode::None);
  EXPECT_FALSE(host.fileRequests[1].configure);
  EXPECT_EQ(host.fileCaption, "Blockschaltbild laden");
}

// Clear and Laden ask before they discard a diagram changed since its last load or save.
TEST_F(FileCommandsTest, ClearAndLoadAskBeforeDiscardingAChangedDiagram) {
  enum Command { Clear, Load };
  struct Case {
    const char* name;
    std::function<void(App&)> before;  // what the user did since the diagram was last saved
    Command command;
    int answer;  // -1: no question expected
    // Whether the old diagram is gone at the end, which is also true for the cases in which
    // nothing is asked.
    bool discarded;
  };
  // 7 differs from the 4.5 that putBlock stored in kreis.dwk, so this counts as a change after
  // every reload.
  auto change = [](App& a) { Element(a.diagram, 2, 3).param1 = 7; };
  // ASSERT_TRUE returns from the function it stands in, so the lambda has to return void, and a
  // failure here leaves only the lambda, not the test.
  auto saveThenNothing = [](App& a) {
    Element(a.diagram, 2, 3).param1 = 7;
    ASSERT_TRUE(SaveDiagram(a, "gesichert.dwk"));
  };
  auto nothing = [](App&) {};
  const Case cases[] = {
      {"unchanged Clear", nothing, Clear, -1, true},
      {"changed Clear, yes", change, Clear, 1, true},
      {"changed Clear, no", change, Clear, 0, false},
      {"saved, then Clear", saveThenNothing, Clear, -1, true},
      {"unchanged Laden", nothing, Load, -1, true},
      {"changed Laden, yes", change, Load, 1, true},
      {"changed Laden, no", change, Load, 0, false},
      {"saved, then Laden", saveThenNothing, Load, -1, true},
  };
  putBlock();
  ASSERT_TRUE(SaveDiagram(*app, "kreis.dwk"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (DiagramChanged(*app)) host.answerYesNo(true);  // the case before left a change
    host.fileAction(FileAction::DoubleClick, "kreis.dwk");
    LoadCommand(*app);  // start from the saved file, unchanged
    ASSERT_FALSE(DiagramChanged(*app));
    // Drops the question that the reload above may have caused, so that the counts below belong to
    // this case alone.
    host.yesNoQuestions.clear();
    c.before(*app);
    if (c.answer >= 0) host.answerYesNo(c.answer == 1);
    if (c.command == Clear) {
      ClearDiagram(*app);
    } else {
      // The file holds only its heading, so loading it empties cell (2,3), and the name ANDERES
      // tells a load from a Clear.
      WriteFileBytes("anderes.dwk", "************    Blockschaltbild ANDERES          ***************\r\n");
      host.fileAction(FileAction::DoubleClick, "anderes.dwk");
      LoadCommand(*app);
    }
    if (c.answer >= 0) {
      ASSERT_EQ(host.yesNoQuestions.size(), 1u);
      EXPECT_EQ(host.yesNoQuestions[0], "\xC4nderungen verwerfen?");
    } else {
      EXPECT_TRUE(host.yesNoQuestions.empty());
    }
    EXPECT_EQ(Element(app->diagram, 2, 3).kind == KindPT1, !c.discarded);
    // Three outcomes: a kept diagram still bears NEU, the name it has in kreis.dwk, a cleared one
    // is "unbenannt", and a loaded one has the name from the heading of anderes.dwk.
    EXPECT_EQ(app->diagram.DiagramName, !c.discarded ? "NEU" : c.command == Clear ? "unbenannt" : "ANDERES");
    // Checks only the discarding cases: what replaced the old diagram must count as unchanged.
    // After a No the condition is false whatever DiagramChanged returns.
    EXPECT_FALSE(DiagramChanged(*app) && c.discarded);
  }
}

TEST_F(FileCommandsTest, AfterClearTheSaveNamesTheDiagramAfterItsFile) {
  putBlock();
  app->diagram.DiagramName = "Regelkreis";
  ASSERT_TRUE(SaveDiagram(*app, "kreis.dwk"));
  ClearDiagram(*app);
  EXPECT_EQ(app->diagram.DiagramName, "unbenannt");
  Element(app->diagram, 4, 4).kind = KindP;
  host.fileAction(FileAction::Type, "neuer_kreis").fileAction(FileAction::Save);
  SaveCommand(*app);
  EXPECT_EQ(app->diagram.DiagramName, "neuer_kreis");
  // rfind with position 0 can match only at the very start, so this asks whether the file begins
  // with the heading.
  EXPECT_EQ(ReadFileBytes("neuer_kreis.dwk").rfind("************    Blockschaltbild neuer_kreis      ******", 0), 0u);
  // The save itself renamed the diagram from "unbenannt"; that must not count as a new change.
  EXPECT_FALSE(DiagramChanged(*app));
  // A named diagram keeps its name when it is saved under another file name.
  ASSERT_TRUE(SaveDiagram(*app, "kopie.dwk"));
  EXPECT_EQ(app->diagram.DiagramName, "neuer_kreis");
}

// The Cancel closes the window without taking the change of directory back. Since current_path
// reports a path with symbolic links resolved, the comparison relies on folder.path containing
// none.
TEST_F(FileCommandsTest, DirectoryChosenBecomesTheCurrentDirectory) {
  fs::create_directory(folder.path / "unter");
  host.fileAction(FileAction::ChangeDirectory, (folder.path / "unter").string()).fileAction(FileAction::Cancel);
  DirectoryCommand(*app);
  EXPECT_EQ(fs::current_path(), folder.path / "unter");
  EXPECT_EQ(app->view.ZoomFactor, 1.0);
}

}  // namespace
}  // namespace tavo
