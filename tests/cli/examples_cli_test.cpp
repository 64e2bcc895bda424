// Every diagram in examples/ as a student gets it: it reads clean, its time response runs to its end
// time, and its own transfer path (the file's F line, no --in/--out) gives the frequency response and
// the surface, or the message that it has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "frequency/surface_grid.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct ExampleCase {
  const char* file;
  bool hasFrequencyResponse;
  double lowFrequencyDb;  // 20 log10 of the path's gain at rest, from its elements
  double toleranceDb;
};
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.file; }

// At 0.01 Hz every loop with integral action and every unit lag passes the set point (0 dB), the P
// loop with loop gain 2 passes 2 / 3 of it (-3.52 dB), the
// open loop has the controller's gain 4 (12.04 dB), and the band-pass (centre 0.5 Hz, width 0.2 Hz)
// passes 0.2 * 0.01 / 0.5^2 = 0.008 of it (-41.94 dB).
const ExampleCase kExamples[] = {
    {"pt1_sprungantwort.dwk", true, 0.0, 0.1},
    {"pi_regelkreis.dwk", true, 0.0, 0.1},
    {"bandpass_sinus.dwk", true, -41.94, 0.1},
    {"echtzeit_simkarte.dwk", false, 0, 0},
    {"pt2_schwingung.dwk", true, 0.0, 0.2},
    {"p_regelkreis.dwk", true, -3.52, 0.1},
    {"offener_kreis.dwk", true, 12.04, 0.1},
    {"totzeit_regelkreis.dwk", true, 0.0, 0.2},
    {"zweipunkt_regler.dwk", false, 0, 0},
    {"abtast_regelkreis.dwk", true, 0.0, 0.1},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

class Example : public ::testing::TestWithParam<ExampleCase> {
 protected:
  TestFolder folder{"tavo_examples_cli"};
  fs::path before = fs::current_path();
  std::string path = std::string(TAVO_SOURCE_DIR) + "/examples/" + GetParam().file;
  // The commands write frequ.dat and the surface files into their working folder.
  void SetUp() override { fs::current_path(folder.path); }
  void TearDown() override { fs::current_path(before); }
  ProgramRun cli(std::vector<std::string> args) {
    return RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", args, folder.path);
  }
};

TEST_P(Example, ReadsCleanAndCarriesItsTransferPath) {
  const ProgramRun r = cli({"check", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  DwkReadResult read;
  ASSERT_TRUE(ReadDiagramFile(path, *g, read));
  // Both ends of the path are blocks of the diagram.
  for (const CellRef& end : {g->FreqInputCell, g->FreqOutputCell}) {
    ASSERT_GE(end.col, 1);
    ASSERT_GE(end.row, 1);
    EXPECT_NE(Element(*g, end.col, end.row).kind, 0) << end.col << "," << end.row;
  }
}

TEST_P(Example, SimulatesToItsEndTime) {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  DwkReadResult read;
  ASSERT_TRUE(ReadDiagramFile(path, *g, read));
  const ProgramRun r = cli({"simulate", path, "--blocks", "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u);
  const size_t columns = Fields(lines[0]).size();
  EXPECT_GE(columns, 3u) << lines[0];
  const std::vector<std::string> last = Fields(lines.back());
  ASSERT_EQ(last.size(), columns) << lines.back();
  EXPECT_NEAR(std::strtod(last[0].c_str(), nullptr), g->EndTime, g->IterationInterval) << lines.back();
  for (const std::string& value : last) EXPECT_TRUE(std::isfinite(std::strtod(value.c_str(), nullptr))) << value;
}

TEST_P(Example, RunsTheFrequencyResponseAndTheSurfaceOnItsOwnPath) {
  const ExampleCase& c = GetParam();
  ProgramRun freq = cli({"freq", path, "--points", "50"});
  ProgramRun surface = cli({"surface", path, "--n", "10"});
  if (!c.hasFrequencyResponse) {
    for (const ProgramRun* r : {&freq, &surface}) {
      EXPECT_EQ(r->status, 1) << r->err;
      EXPECT_NE(r->err.find("System nicht durch Frequenzgang darstellbar!"), std::string::npos) << r->err;
    }
    EXPECT_FALSE(fs::exists(folder.path / kSurfaceTextFileName));
    return;
  }
  ASSERT_EQ(freq.status, 0) << freq.err;
  const std::vector<std::string> lines = Lines(freq.out);
  ASSERT_EQ(lines.size(), 52u);  // the header and points 0..50
  EXPECT_EQ(lines[0], "f,omega,re,im,db,phase");
  const std::vector<std::string> first = Fields(lines[1]);
  ASSERT_EQ(first.size(), 6u) << lines[1];
  EXPECT_NEAR(std::strtod(first[4].c_str(), nullptr), c.lowFrequencyDb, c.toleranceDb) << lines[1];

  ASSERT_EQ(surface.status, 0) << surface.err;
  EXPECT_EQ(fs::file_size(folder.path / kSurfaceBinaryFileName), 10u * 10u * kSurfaceRecordSize);
}

INSTANTIATE_TEST_SUITE_P(All, Example, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

// Every file in examples/ is in the table above.
TEST(Examples, EveryFileIsChecked) {
  std::vector<std::string> files, listed;
  for (const auto& entry : fs::directory_iterator(std::string(TAVO_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() == ".dwk") files.push_back(entry.path().filename().string());
  }
  for (const ExampleCase& c : kExamples) listed.push_back(c.file);
  std::sort(files.begin(), files.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(files, listed);
}

}  // namespace
}  // namespace tavo
