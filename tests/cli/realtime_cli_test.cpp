// The command-line companion and diagrams with converter blocks: it never touches a card, not even
// the simulated card that TAVO.ini chooses for the window, and says that real-time runs need the
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diagram/dwk_file.h"
#include "simulation/sim_harness.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct RealTimeCli : ::testing::Test {
  TestFolder folder{"tavo_realtime_cli"};
  fs::path before = fs::current_path();
  void SetUp() override {
    // The child inherits the working folder, where it finds TAVO.ini.
    fs::current_path(folder.path);
    std::ofstream(folder.path / "TAVO.ini", std::ios::binary) << "63\r\n0\r\n1\r\nSIMKARTE 0.1\r\n";
  }
  void TearDown() override { fs::current_path(before); }
  ProgramRun cli(const std::vector<std::string>& args) {
    return RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", args, folder.path);
  }
  // Step 1 on D/A block 1 (1, 1) and an A/D source on a P block (2, 1): the card's lag would feed
  // the D/A value back.
  std::string converterDiagram() {
    SimHarness h(0.1);
    h.block(1, 1, KindDA, 1);
    h.source(1, 1, SignalStep, 1);
    h.block(2, 1, KindPNoGuard, 1);
    h.source(2, 1, SignalAD, 1);
    h.diagram.EndTime = 1.0;
    const std::string path = (folder.path / "wandler.dwk").string();
    std::string error;
    EXPECT_TRUE(WriteDiagramFile(h.diagram, path, error)) << error;
    return path;
  }
};

TEST_F(RealTimeCli, HelpSaysThatRealTimeRunsNeedTheWindow) {
  for (const char* command : {"simulate", "plot"}) {
    const ProgramRun r = cli({command, "--help"});
    EXPECT_EQ(r.status, 0) << command << r.err;
    EXPECT_NE(r.out.find("Echtzeitl\xC3\xA4ufe"), std::string::npos) << command << r.out;
    EXPECT_NE(r.out.find("Fenster: tavo"), std::string::npos) << command << r.out;
  }
}

TEST_F(RealTimeCli, SimulateReadsZeroOnTheAdInputAndPlotRefuses) {
  const std::string path = converterDiagram();
  ProgramRun r = cli({"simulate", path, "--blocks", "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  // t, D/A block, A/D block: the D/A passes its step on, the A/D input stays 0.
  std::vector<std::string> lines;
  for (size_t at = 0, next; at < r.out.size(); at = next + 1) {
    next = r.out.find('\n', at);
    if (next == std::string::npos) next = r.out.size();
    lines.push_back(r.out.substr(at, next - at));
  }
  ASSERT_GE(lines.size(), 12u);
  for (size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].find(',')), ",1,0") << lines[i];
  }

  r = cli({"plot", path, "--blocks", "all", "-o", "bild.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Echtzeitbetrieb mit A/D- und D/A-Wandlern nur im Fenster (tavo)!"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(folder.path / "bild.png"));
}

}  // namespace
}  // namespace tavo
