/*
 * Saves, reads and loads diagram files in a temporary folder and checks both the disk and what the
 * user would see. The calls work on an App whose device is attached to a scripted host, and the
 * host records popups and the window caption for the checks. A save must either replace the target
 * completely or leave it as it was, with no helper file beside it. A failed load must leave the
 * diagram in memory as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "ui/diagram_files.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh App with a reset diagram and its own folder. The order of the members
// matters: dir refers into folder, and members are destroyed in reverse, so the App goes before
// the host its device is attached to.
class DwkFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<App>();
    AttachDevice(app->dev, host);
    ResetDiagram(app->diagram);
  }
  // The directory iterator gives no fixed order, so the tests compare the list itself only when
  // one entry is expected and otherwise just its size.
  std::vector<fs::path> Entries() {
    std::vector<fs::path> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename());
    return v;
  }

  TestFolder folder{"tavo_dwk"};
  const fs::path& dir = folder.path;
  ScriptedHost host;
  std::unique_ptr<App> app;
};

TEST_F(DwkFiles, SaveReplacesTheFileAndLeavesNoTemporaryBehind) {
  fs::path target = dir / "plant.dwk";
  WriteFileBytes(target, "old content");
  Element(app->diagram, 1, 1).kind = KindPT1;
  ASSERT_TRUE(SaveDiagram(*app, target.string()));
  std::string expected;
  WriteDiagram(app->diagram, expected);
  EXPECT_EQ(ReadFileBytes(target), expected);
  EXPECT_EQ(Entries(), std::vector<fs::path>{"plant.dwk"});
  EXPECT_TRUE(host.errorMessages.empty());
}

TEST_F(DwkFiles, FailedSavesAreReportedAndChangeNothing) {
  fs::path folderTarget = dir / "taken.dwk";
  fs::create_directory(folderTarget);
  WriteFileBytes(folderTarget / "inside", "x");
  // One target is a folder that is not empty, the other lies in a folder that does not exist;
  // neither may be changed or created.
  const std::string targets[] = {folderTarget.string(), (dir / "missing" / "plant.dwk").string()};
  for (const std::string& target : targets) {
    host.errorMessages.clear();
    EXPECT_FALSE(SaveDiagram(*app, target)) << target;
    ASSERT_EQ(host.errorMessages.size(), 1u) << target;
    EXPECT_EQ(host.errorCaptions[0], "    Fehler!    ");
    EXPECT_NE(host.errorMessages[0].find("konnte nicht gespeichert werden"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_directory(folderTarget));
  EXPECT_EQ(ReadFileBytes(folderTarget / "inside"), "x");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // No temporary file was left next to the target.
  EXPECT_EQ(Entries(), std::vector<fs::path>{"taken.dwk"});
}

TEST_F(DwkFiles, SaveThroughASymbolicLinkReplacesTheFileItNames) {
  fs::create_directory(dir / "real");
  const fs::path file = dir / "real" / "plant.dwk";
  WriteFileBytes(file, "old content");
  struct Case {
    const char* link;
    fs::path to;
  } const cases[] = {
      {"absolute.dwk", file},
      {"relative.dwk", fs::path("real") / "plant.dwk"},
      {"chain.dwk", dir / "absolute.dwk"},
  };
  for (const Case& c : cases) fs::create_symlink(c.to, dir / c.link);
  for (const Case& c : cases) {
    Element(app->diagram, 1, 1).param1 += 1;
    ASSERT_TRUE(SaveDiagram(*app, (dir / c.link).string())) << c.link;
    std::string expected;
    WriteDiagram(app->diagram, expected);
    EXPECT_TRUE(fs::is_symlink(dir / c.link)) << c.link;
    // The link text itself must be unchanged, which rules out replacing the link by a file or by a
    // link straight to the final target.
    EXPECT_EQ(fs::read_symlink(dir / c.link), c.to) << c.link;
    EXPECT_EQ(ReadFileBytes(file), expected) << c.link;
  }
  EXPECT_EQ(Entries().size(), 4u) << "no temporary file is left";
  EXPECT_TRUE(host.errorMessages.empty());

  // A link to a file not yet there creates it; a loop of links is refused.
  fs::create_symlink(dir / "real" / "new.dwk", dir / "dangling.dwk");
  EXPECT_TRUE(SaveDiagram(*app, (dir / "dangling.dwk").string()));
  EXPECT_TRUE(fs::is_regular_file(dir / "real" / "new.dwk"));
  fs::create_symlink(dir / "loop_b.dwk", dir / "loop_a.dwk");
  fs::create_symlink(dir / "loop_a.dwk", dir / "loop_b.dwk");
  EXPECT_FALSE(SaveDiagram(*app, (dir / "loop_a.dwk").string()));
  EXPECT_EQ(host.errorMessages.size(), 1u);
}

TEST_F(DwkFiles, SaveRefusesAPipeAndLeavesIt) {
  const fs::path fifo = dir / "pipe.dwk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir / "to_pipe.dwk");
  for (const fs::path& target : {fifo, dir / "to_pipe.dwk"}) {
    host.errorMessages.clear();
    std::string error;
    EXPECT_FALSE(WriteDiagramFile(app->diagram, target.string(), error)) << target;
    EXPECT_NE(error.find("ist keine gew\xC3\xB6hnliche Datei"), std::string::npos) << error;
    EXPECT_FALSE(SaveDiagram(*app, target.string())) << target;
    // One popup after both calls shows that WriteDiagramFile only fills error and leaves the
    // reporting to SaveDiagram.
    ASSERT_EQ(host.errorMessages.size(), 1u);
    EXPECT_NE(host.errorMessages[0].find("konnte nicht gespeichert werden"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(DwkFiles, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::path target = dir / "plant.dwk";
  WriteFileBytes(target, "old content");
  // Takes away the right to add or rename entries in the folder, not the right to write to the
  // file. The save must therefore fail and not fall back to overwriting the target in place.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(SaveDiagram(*app, target.string()));
  EXPECT_EQ(host.errorMessages.size(), 1u);
  // Write permission comes back before the folder is torn down, because deleting entries needs it.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes(target), "old content");
}

TEST_F(DwkFiles, SaveKeepsThePermissionsOfTheOldFile) {
  fs::path target = dir / "plant.dwk";
  WriteFileBytes(target, "old");
  // The save puts a new file in place of the old one, and a new file would otherwise have the mode
  // of its creation; 0640 has to be carried over.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(SaveDiagram(*app, target.string()));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DwkFiles, ReadShowsOnePopupForAllProblems) {
  fs::path file = dir / "bad.dwk";
  WriteFileBytes(file, "G: PT1          21 1   1 1 1 0 0\r\nY_Faktor        2\r\nG: PT1          1 99   1 1 1 0 0\r\n");
  ASSERT_TRUE(ReadDiagram(*app, file.string()));
  ASSERT_EQ(host.errorMessages.size(), 1u);
  EXPECT_EQ(host.errorMessages[0], " Fehler in Zeile 1: 2 Zeilen \xFC" "bersprungen! ");
  EXPECT_EQ(app->diagram.YFactor, 2);
}

TEST_F(DwkFiles, CleanReadShowsNothingAndMissingFileChangesNothing) {
  fs::path file = dir / "good.dwk";
  Element(app->diagram, 2, 2).kind = KindPI;
  std::string error;
  ASSERT_TRUE(WriteDiagramFile(app->diagram, file.string(), error)) << error;
  // Empties the diagram so that the element found afterwards can only come from the file.
  ResetDiagram(app->diagram);
  ASSERT_TRUE(ReadDiagram(*app, file.string()));
  EXPECT_EQ(Element(app->diagram, 2, 2).kind, KindPI);
  EXPECT_TRUE(host.errorMessages.empty());

  // ReadDiagram fails without a popup here, unlike LoadDiagramFile, which reports a file it cannot
  // open.
  EXPECT_FALSE(ReadDiagram(*app, (dir / "nothing.dwk").string()));
  EXPECT_FALSE(ReadDiagram(*app, dir.string()));  // a folder is no diagram
  EXPECT_EQ(Element(app->diagram, 2, 2).kind, KindPI);
  EXPECT_TRUE(host.errorMessages.empty());
}

TEST_F(DwkFiles, CommandLineLoadNeedsExactlyOneArgument) {
  fs::path file = dir / "start.dwk";
  WriteFileBytes(file, "G: PT1          3 3   1 1 1 0 0\r\n");
  host.arguments = {file.string(), "second"};
  EXPECT_FALSE(LoadDiagramFromCommandLine(*app));
  EXPECT_EQ(Element(app->diagram, 3, 3).kind, 0);
  EXPECT_EQ(host.caption, "tAVo DOS        Aktuelles Blockschaltbild:   Neu.dwk");

  host.arguments = {file.string()};
  EXPECT_TRUE(LoadDiagramFromCommandLine(*app));
  EXPECT_EQ(Element(app->diagram, 3, 3).kind, KindPT1);
  EXPECT_EQ(host.caption, "tAVoDOS        Aktuelles Blockschaltbild: start.dwk");
  EXPECT_TRUE(host.errorMessages.empty());
}

TEST_F(DwkFiles, CommandLineLoadOfAMissingFileSaysSo) {
  host.arguments = {(dir / "gone.dwk").string()};
  Element(app->diagram, 1, 1).kind = KindPD;
  EXPECT_FALSE(LoadDiagramFromCommandLine(*app));
  EXPECT_EQ(Element(app->diagram, 1, 1).kind, KindPD);
  EXPECT_EQ(host.caption, "tAVo DOS        Aktuelles Blockschaltbild:   Neu.dwk") << "names the diagram shown";
  ASSERT_EQ(host.errorMessages.size(), 1u);
  // The literal is split after the escape because a hex escape takes in all hex digits that
  // follow, and f is one.
  EXPECT_EQ(host.errorMessages[0], " Die Datei gone.dwk kann nicht ge\xF6" "ffnet werden! ");
}

TEST_F(DwkFiles, LoadingAPipeOrAHugeFileShowsTheOpenError) {
  const fs::path fifo = dir / "pipe.dwk", huge = dir / "huge.dwk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFileBytes(huge, "");
  // Grows the empty file to 17 * 1048576 = 17825792 bytes, more than the loader accepts, without
  // writing them.
  fs::resize_file(huge, 17u << 20);  // sparse
  Element(app->diagram, 1, 1).kind = KindPD;
  for (const fs::path& file : {fifo, huge}) {
    host.errorMessages.clear();
    EXPECT_FALSE(LoadDiagramFile(*app, file.string())) << file;
    ASSERT_EQ(host.errorMessages.size(), 1u);
    EXPECT_EQ(host.errorMessages[0], OpenFailureMessage(file.string()));
  }
  EXPECT_EQ(Element(app->diagram, 1, 1).kind, KindPD);
  EXPECT_EQ(OpenFailureMessage("/a/gone.dwk"), " Die Datei gone.dwk kann nicht ge\xF6" "ffnet werden! ");
}

TEST(DiagramCaption, DropsTheFolder) {
  EXPECT_EQ(DiagramCaption("/a/b/c.dwk"), "tAVoDOS        Aktuelles Blockschaltbild: c.dwk");
  // On POSIX std::filesystem treats a backslash as part of the name, so folders in Windows style
  // need a cut of their own.
  EXPECT_EQ(DiagramCaption("C:\\x\\y.DWK"), "tAVoDOS        Aktuelles Blockschaltbild: y.DWK");
  EXPECT_EQ(DiagramCaption("plain.dwk"), "tAVoDOS        Aktuelles Blockschaltbild: plain.dwk");
}

}  // namespace
}  // namespace tavo
