// `tavo-cli simulate` as a whole process: diagrams written with the program's writer, CSV read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "diagram/dwk_file.h"
#include "simulation/sim_harness.h"
#include "support/test_files.h"

namespace tavo {
namespace {

// The output of one run, both raw and parsed as CSV. A run that prints nothing leaves header and
// rows empty.
struct Result {
  int status = -1;
  std::string out, err;
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
};

// Keeps empty fields and returns at least one part: "a,,b" gives three parts, and an empty line
// gives one empty part.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : line) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part has no separator after it, so it is added here; text ending in the separator
  // yields a final empty part, which RunCli removes for the closing newline.
  parts.push_back(cur);
  return parts;
}

// Takes the arguments by value because it puts the subcommand in front of them. The first output
// line becomes the header and each later one a row of numbers.
Result RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), "simulate");
  TestFolder scratch("tavo_sim_cli");
  ProgramRun run = RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", args, scratch.path);
  Result r;
  r.status = run.status;
  r.out = run.out;
  r.err = run.err;
  std::vector<std::string> lines = Split(r.out, '\n');
  // Empty output splits into one empty line, which is dropped here too, so no header made of a
  // single empty name appears.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> f = Split(lines[i], ',');
    if (i == 0) {
      r.header = f;
      continue;
    }
    std::vector<double> row;
    // strtod turns text that is not a number into 0 without complaint. The exact comparisons in
    // the tests also rely on the CSV carrying enough digits to give back the same double.
    for (const std::string& s : f) row.push_back(std::strtod(s.c_str(), nullptr));
    r.rows.push_back(row);
  }
  return r;
}

// Writes the harness's diagram with the program's writer and returns the path.
std::string Save(SimHarness& h, const std::string& name) {
  // Callers share this folder, so each test passes a file name of its own; a repeated name would
  // replace the earlier diagram.
  const std::string path = (ProcessScratchFolder() / name).string();
  std::string error;
  EXPECT_TRUE(WriteDiagramFile(h.diagram, path, error)) << error;
  return path;
}

TEST(SimulateCli, ChainOfGainsWithLabelsAndCellNames) {
  SimHarness h(0.5);
  h.block(1, 1, KindPNoGuard, 2).label = "Stellgr\xF6\xDF" "e";
  h.block(2, 1, KindPNoGuard, 3);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 2, 1);
  h.diagram.EndTime = 1.0;
  const Result r = RunCli({Save(h, "sim_cli_chain.dwk")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The label goes in as single-byte characters and comes out as UTF-8. A block without a label is
  // named after its column and row.
  ASSERT_EQ(r.header, (std::vector<std::string>{"t", "Stellgr\xC3\xB6\xC3\x9F" "e", "C2R1"}));
  // t = 0 and every step while t <= EndTime, the last one past it.
  ASSERT_EQ(r.rows.size(), 4u);
  // At t = 1.0 the condition t <= EndTime still holds, so one more step runs to 1.5. Multiples of
  // 0.5 are exact in binary, which allows comparison without a tolerance.
  const double ts[] = {0, 0.5, 1.0, 1.5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.rows[i][0], ts[i]);
    // The row at t = 0 precedes the first step. After it the gains give 1 * 2 = 2 and 2 * 3 = 6 in
    // the same row, so a signal passes the whole chain within one step.
    EXPECT_EQ(r.rows[i][1], i == 0 ? 0.0 : 2.0);
    EXPECT_EQ(r.rows[i][2], i == 0 ? 0.0 : 6.0);
  }
}

TEST(SimulateCli, OptionsChooseBlocksTimesAndThinning) {
  SimHarness h(0.001);
  // Only this block is selected for plotting, which decides the columns when --blocks is not
  // given.
  h.block(1, 1, KindPT1, 1, 1).plotSelected = 1;
  h.block(3, 2, KindI, 1);
  h.source(1, 1, SignalStep, 1);
  h.source(3, 2, SignalStep, 1);
  const std::string path = Save(h, "sim_cli_options.dwk");

  Result r = RunCli({path, "--end", "0.0025"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.header, (std::vector<std::string>{"t", "C1R1"}));  // only the plotted block
  ASSERT_EQ(r.rows.size(), 4u);
  // The input rises from 0 to 1 during the first step, and the block works with the mean of both
  // ends. With gain and time constant 1 this gives dt / (2 + dt) = 0.001 / 2.001, computed in long
  // double and rounded once.
  EXPECT_EQ(r.rows[1][1], static_cast<double>(0.001L / 2.001L));

  r = RunCli({path, "--blocks", "all", "--dt", "0.5", "--end", "2", "--every", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.header, (std::vector<std::string>{"t", "C1R1", "C3R2"}));
  std::vector<double> times;
  for (const auto& row : r.rows) times.push_back(row[0]);
  // The steps fall at 0, 0.5, 1, 1.5, 2 and 2.5. Every second one is printed, and the last is
  // added although the thinning would skip it.
  EXPECT_EQ(times, (std::vector<double>{0, 1.0, 2.0, 2.5}));
  // The first step adds 0.5 * 0.5 = 0.25 and the other four add 0.5 each, which makes 2.25.
  EXPECT_EQ(r.rows[3][2], 2.5 - 0.25);  // the integrator, half a step short

  r = RunCli({path, "--blocks", "3,2", "--end", "1", "--dt", "0.25"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.header, (std::vector<std::string>{"t", "C3R2"}));
}

TEST(SimulateCli, UsageAndFileErrorsExitWith2) {
  SimHarness h;
  h.block(1, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  const std::string path = Save(h, "sim_cli_usage.dwk");
  // The diagram has a block at 1,1 only, so 2,1 names an empty cell, while 1;1 is not a column and
  // row pair at all.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {path, "--dt", "0"},
           {path, "--dt", "-1"},
           {path, "--end", "x"},
           {path, "--every", "0"},
           {path, "--blocks", "2,1"},
           {path, "--blocks", "1;1"},
           {path, "--bogus"},
           {std::string(TAVO_BINARY_DIR) + "/no_such_diagram.dwk"}}) {
    const Result r = RunCli(args);
    EXPECT_EQ(r.status, 2) << (args.size() > 1 ? args[1] : "");
    // Not even the CSV header may appear, so a script reading standard output gets nothing to
    // mistake for a result.
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(RunCli({"--help"}).status, 0);
}

TEST(SimulateCli, RefusedRunsExitWith1AndSayWhy) {
  {
    SimHarness h;
    // Fills column 1 from top to bottom before moving to the next: i / kRows picks the column and
    // i % kRows the row, both counted from 1.
    for (int i = 0; i < 26; ++i) h.block(1 + i / kRows, 1 + i % kRows, KindPT1, 1, 1);
    h.source(1, 1, SignalStep, 1);
    const Result r = RunCli({Save(h, "sim_cli_limit.dwk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zu viele pt1-Glieder"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  {
    SimHarness h;
    const Result r = RunCli({Save(h, "sim_cli_empty.dwk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Kein Glied gew\xC3\xA4hlt!"), std::string::npos) << r.err;
  }
  {
    SimHarness h;
    h.block(1, 1, KindPT1, 1, 1);
    h.source(1, 1, SignalExternal, 300);
    const std::string path = Save(h, "sim_cli_external.dwk");
    // Three stages of the same diagram: no file name given, a name without a file, and a file that
    // exists. A missing signal file ends with 1, whereas a missing diagram ends with 2.
    Result r = RunCli({path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Dateiname"), std::string::npos) << r.err;
    r = RunCli({path, "--external", (ProcessScratchFolder() / "missing.dta").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Datei nicht"), std::string::npos) << r.err;
    const std::string dta = (ProcessScratchFolder() / "sim_cli_present.dta").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(dta, std::ios::binary) << std::string(64, '\0');
    r = RunCli({path, "--external", dta, "--end", "1", "--dt", "0.25"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Rows at 0, 0.25, 0.5, 0.75 and 1, plus the step past the end at 1.25.
    EXPECT_EQ(r.rows.size(), 6u);
  }
}

// A run of more steps than anyone waits for is refused at once, with the count, rows or figures.
TEST(SimulateCli, RunsBeyondReachAreRefusedWithTheirStepCount) {
  SimHarness h;
  h.block(1, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  const std::string path = Save(h, "sim_cli_steps.dwk");
  // Each count is end time over interval; an option left out falls back on the diagram's values,
  // 25 s and 0.001 s, hence 25 / 1e-20 = 2.5e+21 and 1e9 / 0.001 = 1e+12.
  struct Case {
    std::vector<std::string> options;
    const char* count;
  } const cases[] = {
      {{"--dt", "1e-20"}, "2.5e+21 Schritte"},
      {{"--end", "1e9"}, "1e+12 Schritte"},
      {{"--end", "1e300", "--dt", "1e-300"}, "inf Schritte"},
      {{"--end", "1", "--dt", "9.99e-9"}, "1e+08 Schritte"},  // just over the limit
  };
  for (const Case& c : cases) {
    // The refusal has to come before any output in both modes, so each case runs with and without
    // --summary.
    for (const bool summary : {false, true}) {
      std::vector<std::string> args{path};
      args.insert(args.end(), c.options.begin(), c.options.end());
      if (summary) args.push_back("--summary");
      const Result r = RunCli(args);
      EXPECT_EQ(r.status, 1) << c.count << summary;
      EXPECT_TRUE(r.out.empty()) << c.count << summary;
      EXPECT_NE(r.err.find("Der Lauf br\xC3\xA4uchte " + std::string(c.count)), std::string::npos) << r.err;
    }
  }
}

// On stderr a message comes as the lines its box shows, without the box's separators.
TEST(SimulateCli, MessagesComeAsTheLinesOfTheirBox) {
  SimHarness h;
  h.block(1, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  // The zero is stored in the diagram and not passed as --dt, so it gets past the option check,
  // which exits with 2, and is refused with 1 when the run is prepared.
  h.diagram.IterationInterval = 0;
  const Result r = RunCli({Save(h, "sim_cli_lines.dwk")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Iterationsintervall mu\xC3\x9F gr\xC3\xB6\xC3\x9F" "er\nals 0 sein!\n");
}

TEST(SimulateCli, BandPassMessageGoesToStderrAndTheRunGoesOn) {
  SimHarness h(0.001);
  // The value 600 lies above 1 / (2 * 0.001) = 500, the figure that the message quotes. The
  // message is only a warning, so the status stays 0.
  h.block(1, 1, KindBandPass, 1, 600, 1);
  h.source(1, 1, SignalSine, 1);
  h.diagram.EndTime = 0.01;
  const Result r = RunCli({Save(h, "sim_cli_band.dwk")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Bandpa\xC3\x9F" "fehler!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("500.0000"), std::string::npos) << r.err;
}

TEST(SimulateCli, InstabilityStopsTheRunAfterTheStepThatExceeded) {
  SimHarness h(0.1);
  h.block(1, 1, KindI, 0.01);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 1, 1, +1);
  const Result r = RunCli({Save(h, "sim_cli_unstable.dwk")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("System instabil !!!"), std::string::npos) << r.err;
  // Guards the index rows.size() - 2 below, which would wrap around with fewer than two rows.
  ASSERT_GE(r.rows.size(), 3u);
  // The step that passes 1e30 is still printed and is the last row; the row before it is within
  // the bound. Magnitudes are compared because a diverging value can run to either sign.
  EXPECT_GT(std::fabs(r.rows.back()[1]), 1e30);
  EXPECT_LE(std::fabs(r.rows[r.rows.size() - 2][1]), 1e30);
  EXPECT_LT(r.rows.back()[0], 25.0);
}

TEST(SimulateCli, StoredLoopRunIsReproduced) {
  // A 10-block loop (PT1, PI, I, P, dead time, D, sample-and-hold, two-point, band-pass, backlash)
  // with a step, a rectangle and a random sequence; the stored CSV was written by this program.
  const Result r = RunCli({std::string(TAVO_FIXTURES) + "/sim_loop.dwk", "--end", "2", "--every", "50"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Compared byte for byte, so a change in number format, header, line ends or the last digit of
  // the arithmetic fails here.
  EXPECT_EQ(r.out, ReadFileBytes(std::string(TAVO_FIXTURES) + "/sim_loop.csv"));
}

}  // namespace
}  // namespace tavo
