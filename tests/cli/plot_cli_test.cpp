// `tavo-cli plot` as a whole process, run in a scratch folder that receives the recording files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The child inherits the working folder; this test's process is the only one using it.
struct InWorkFolder {
  // This initialiser runs before the constructor body, so it captures the old folder before the
  // body changes it.
  fs::path before = fs::current_path();
  explicit InWorkFolder(const fs::path& p) { fs::current_path(p); }
  ~InWorkFolder() { fs::current_path(before); }
};

std::string Example(const char* name) { return std::string(TAVO_SOURCE_DIR) + "/examples/" + name; }

// gtest builds a new fixture object for each test, so folder belongs to one test; several runs
// within a test share it and see each other's files.
struct PlotCli : ::testing::Test {
  TestFolder folder{"tavo_plot_cli"};
  ProgramRun run(const std::vector<std::string>& words) {
    // The guard needs a name: an unnamed temporary would restore the old folder at the end of this
    // line, before the child starts. As a local it lives until the result has been built, so
    // relative names such as bild.png land in the scratch folder.
    InWorkFolder here(folder.path);
    std::vector<std::string> all{"plot"};
    all.insert(all.end(), words.begin(), words.end());
    return RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", all, folder.path);
  }
  fs::path at(const char* name) { return folder.path / name; }
  // True when the file is a PNG picture of 1280 x 1024 (its signature and header chunk).
  static bool ScreenPicture(const fs::path& file) {
    const std::string b = ReadFileBytes(file);
    // 24 bytes are the least that be32(20) can read: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then width at 16 to 19 and height at 20 to 23. The size test must come first, as it
    // guards the later reads.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return false;
    // PNG stores numbers with the high byte first. The cast to uint8_t keeps bytes from 0x80 up
    // from being sign-extended where char is signed. A width of 1280 is 00 00 05 00, that is 5 <<
    // 8.
    auto be32 = [&](size_t i) {
      return (uint32_t(uint8_t(b[i])) << 24) | (uint32_t(uint8_t(b[i + 1])) << 16) | (uint32_t(uint8_t(b[i + 2])) << 8) |
             uint32_t(uint8_t(b[i + 3]));
    };
    return be32(16) == 1280 && be32(20) == 1024;
  }
  // A diagram written into the folder: step -> I (TI) with its output fed back positively.
  std::string divergingDiagram(bool chosen = true) {
    Diagram g;
    ResetDiagram(g);
    ElementCell& c = Element(g, 1, 1);
    c.kind = KindI;
    c.param1 = 0.1;
    c.label = "waechst";
    c.plotSelected = chosen;
    c.plotLineStyle = 0;
    c.plotThickness = 3;
    c.plotColor = 12;
    Signal(g, 1, 1).kind = SignalStep;
    Signal(g, 1, 1).param1 = 1;
    g.StepAmplitudeTable[1] = 1;
    // The count is raised before it serves as the index, so the new entry sits at the index equal
    // to the new count.
    Connection& k = g.connections[++g.ConnectionCount];
    k.fromCol = k.toCol = 1;
    k.fromRow = k.toRow = 1;
    g.EndTime = 25;
    g.TimeAxisRange = 27.5;
    g.IterationInterval = 0.01;
    std::string error;
    // ASSERT_TRUE would not compile here, because it returns without a value and this function
    // returns a string. A failed write is therefore reported and the test goes on.
    EXPECT_TRUE(WriteDiagramFile(g, at("wachsend.dwk").string(), error)) << error;
    return at("wachsend.dwk").string();
  }
};

TEST_F(PlotCli, WholeRunWritesThePictureTheRecordingAndTheScript) {
  ProgramRun r = run({Example("pi_regelkreis.dwk"), "-o", "bild.png", "--script", "plot.SCR"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ScreenPicture(at("bild.png")));
  const std::string data = ReadFileBytes(at("Dyndat.tmp"));
  // One record takes 55 bytes: 5 columns of number, two values of 24 columns each, CR and LF.
  EXPECT_EQ(data.substr(0, 3 * 55),
            "    1  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
            "    2  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
            "    3  0.00000000000000E+0000  0.00000000000000E+0000\r\n");
  const std::string temp = ReadFileBytes(at("TVCRTSCR.tmp"));
  // The recording holds German letters as single bytes, unlike the UTF-8 on stderr. The literal is
  // split before the e because a hex escape would swallow it as another digit.
  EXPECT_NE(temp.find("   3 LAYER NE Regelgr\xF6\xDF" "e SE Regelgr\xF6\xDF" "e \r\n   3 LAYER FA 1\r\n"), std::string::npos);
  const std::string script = ReadFileBytes(at("plot.SCR"));
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(script.rfind("LINIENTYP S AUSGEZOGEN \r\n\r\n", 0), 0u);
  EXPECT_NE(script.find("LAYER NE Sollwert SE Sollwert \r\nLAYER FA 154\r\n \r\nLAYER LS 0.35\r\n \r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\nLINIE "), std::string::npos);
}

TEST_F(PlotCli, DialectFromTheConfigurationChoosesTheLineTypeWord) {
  // The file must exist before the run, since the child reads its configuration from the working
  // folder.
  WriteFileBytes(at("TAVO.ini"), "63\r\n0\r\n1\r\nACADLT_97 ACAD-Dialekt\r\n");
  ProgramRun r = run({Example("pt1_sprungantwort.dwk"), "--blocks", "all", "--script", "x.SCR"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(at("x.SCR")).rfind("LINIENTP S AUSGEZOGEN \r\n", 0), 0u);
}

TEST_F(PlotCli, GivenBlocksAreDrawnInTheFirstStyleOfTheColourChoice) {
  ProgramRun r = run({Example("pi_regelkreis.dwk"), "--blocks", "7,3;1,3", "--end", "5", "--script", "b.SCR"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string temp = ReadFileBytes(at("TVCRTSCR.tmp"));
  // Colour 10 is the CAD colour 3, for both blocks in block order.
  EXPECT_EQ(temp.rfind("   1 LAYER NE Sollwert SE Sollwert \r\n   1 LAYER FA 3\r\n", 0), 0u) << temp.substr(0, 100);
  EXPECT_NE(temp.find("   2 LAYER FA 3\r\n"), std::string::npos);
  // Without --blocks the same example records a third layer, as the whole-run test shows; the
  // option replaces the diagram's own selection and does not add to it.
  EXPECT_EQ(temp.find("   3 LAYER"), std::string::npos);
}

TEST_F(PlotCli, WithoutScriptNothingIsRecorded) {
  ProgramRun r = run({Example("pi_regelkreis.dwk"), "-o", "b.png", "--end", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The picture shows that the run really took place, so the absent recording files cannot come
  // from an early refusal.
  EXPECT_TRUE(ScreenPicture(at("b.png")));
  EXPECT_FALSE(fs::exists(at("Dyndat.tmp")));
  EXPECT_FALSE(fs::exists(at("TVCRTSCR.tmp")));
}

TEST_F(PlotCli, InstabilityStopsTheRunWithThePictureSoFar) {
  ProgramRun r = run({divergingDiagram(), "-o", "i.png", "--script", "i.SCR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("System instabil !!!"), std::string::npos) << r.err;
  EXPECT_TRUE(ScreenPicture(at("i.png")));
  EXPECT_TRUE(fs::exists(at("i.SCR")));
  // The bound is 2000 records, or 110000 bytes. A full run has 25 / 0.01 = 2500 steps, which at
  // one record per step for the single block would exceed it.
  EXPECT_LT(ReadFileBytes(at("Dyndat.tmp")).size(), 55u * 2000);  // stopped long before 25 s
}

TEST_F(PlotCli, RefusalsAndUsageErrors) {
  // Status 2 stands for arguments or files that cannot be used, status 1 for a well-formed request
  // whose run is refused. In the last case 1 / 9.99e-9 is about 100100100 steps, just above the
  // limit of 100000000.
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* err;  // part of stderr
  } cases[] = {
      {{Example("pi_regelkreis.dwk"), "--blocks", "9,9"}, 2, "Kein Block in Spalte 9, Zeile 9!"},
      {{Example("pi_regelkreis.dwk"), "--dt", "0"}, 2, "ung\xC3\xBCltiger Wert f\xC3\xBCr --dt"},
      {{Example("pi_regelkreis.dwk"), "--bogus"}, 2, "unerwartetes Argument '--bogus'"},
      {{"fehlt.dwk"}, 2, "fehlt.dwk"},
      {{}, 2, "keine Datei angegeben"},
      {{Example("pi_regelkreis.dwk"), "-o", "/nonexistent/dir/x.png", "--end", "1"}, 2, "kann nicht geschrieben werden!"},
      // The step limit of simulate: a step this small would run until killed.
      {{Example("pi_regelkreis.dwk"), "--dt", "1e-20"}, 1, "Schritte (Endzeitpunkt"},
      {{Example("pi_regelkreis.dwk"), "--end", "1", "--dt", "9.99e-9"}, 1, "h\xC3\xB6" "chstens 100000000 Schritte"},
  };
  for (const Case& c : cases) {
    ProgramRun r = run(c.words);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  ProgramRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--script NAME.SCR"), std::string::npos);
}

TEST_F(PlotCli, DiagramWithoutChosenBlocksIsRefusedInGerman) {
  // The file is readable and the command line valid, so the refusal ends with 1 and not with the 2
  // of a usage error.
  ProgramRun r = run({divergingDiagram(false)});
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Kein Glied zur Signalausgabe gew\xC3\xA4hlt!"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tavo
