// The teacher's figures as whole processes: `simulate --summary`, `freq --margins`, `check --format
// json` and many files with -j, read back with a JSON parser.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagram/dwk_file.h"
#include "simulation/sim_harness.h"
#include "support/test_files.h"

namespace tavo {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Both output streams and the exit status come back in the ProgramRun, so a test can compare text,
// messages and status of one run without starting the program twice.
ProgramRun Cli(const std::vector<std::string>& args, const fs::path& folder) {
  return RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", args, folder);
}

// The write is checked with EXPECT, since gtest's ASSERT macros need a function returning void.
// After a failed write the path still comes back, and the test goes on with it.
std::string Save(SimHarness& h, const fs::path& path) {
  std::string error;
  EXPECT_TRUE(WriteDiagramFile(h.diagram, path.string(), error)) << error;
  return path.string();
}

// Reads output that holds one JSON document per line, as the runs with many files write it. The
// order of the lines is kept, so docs[i] can be matched with the i-th file. A line that is not
// valid JSON makes json::parse throw, which ends the test as a failure.
std::vector<json> JsonLines(const std::string& out) {
  std::vector<json> docs;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    // A last line without a newline still counts: end becomes the text's length, and pos then
    // moves one past it, which ends the loop.
    if (end == std::string::npos) end = out.size();
    if (end > pos) docs.push_back(json::parse(out.substr(pos, end - pos)));
    pos = end + 1;
  }
  return docs;
}

// A step into a PT1 lag K = 1, time constant T (the lag's first parameter is T, its second K).
void Lag(SimHarness& h, double t) {
  // The P block of gain 1 only takes in the step. The lag in cell 3,1 then answers with 1 -
  // exp(-t/T), and this is the curve the expected figures are derived from.
  h.block(1, 1, KindPNoGuard, 1);
  h.block(3, 1, KindPT1, t, 1);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 3, 1);
}

// The loop K / (s (1 + s)) closed with -1: a PT2 with w0^2 = K and 2 z w0 = 1.
void SecondOrderLoop(SimHarness& h, double z) {
  // Follows from 2 z w0 = 1. With z = 0.3, w0 is 1.667 and the gain w0^2 is 2.778. The damping is
  // thus set through the gain alone, with both time constants left at 1.
  const double w0 = 1 / (2 * z);
  h.block(1, 1, KindPNoGuard, w0 * w0);
  h.block(3, 1, KindI, 1);
  h.block(5, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 3, 1);
  h.connect(3, 1, 5, 1);
  // The minus sign closes the loop to K / (s^2 + s + K). Its final value is 1, so the figures need
  // no scaling.
  h.connect(5, 1, 1, 1, -1);
}

TEST(FiguresCli, StepSummaryOfTheProgramsRunAgainstClosedForms) {
  TestFolder folder("tavo_figures");
  const double z = 0.3;
  const double w0 = 1 / (2 * z), wd = w0 * std::sqrt(1 - z * z);
  // Step response of a second-order system with damping below 1. From z = 1 on, the square root is
  // zero or undefined and the formula no longer holds.
  const auto pt2 = [&](double t) {
    return 1 - std::exp(-z * w0 * t) * (std::cos(wd * t) + z / std::sqrt(1 - z * z) * std::sin(wd * t));
  };
  // A hundred halvings shrink the bracket down to neighbouring doubles, so the expected values add
  // no error worth counting to the tolerances below.
  auto bisect = [](auto f, double lo, double hi) {  // f(lo) < 0 < f(hi)
    for (int i = 0; i < 100; ++i) {
      const double mid = (lo + hi) / 2;
      (f(mid) < 0 ? lo : hi) = mid;
    }
    return lo;
  };
  // The first maximum lies at half a period of the damped oscillation, here pi / 1.590 = 1.976. Up
  // to that point the response only rises, so it crosses 0.1 and 0.9 once each and both searches
  // have a proper bracket.
  const double peak = std::numbers::pi / wd;
  const double rise = bisect([&](double t) { return pt2(t) - 0.9; }, 0, peak) -
                      bisect([&](double t) { return pt2(t) - 0.1; }, 0, peak);
  // The last exit from the 2 % band: the last time after which |y - 1| stays below 0.02.
  double last = 60;
  while (std::fabs(pt2(last) - 1) <= 0.02) last -= 1e-4;
  // The walk back from 60 stops at the first sample outside the band, so the crossing lies within
  // the one step above it. The sign is turned round because bisect wants a negative value at the
  // lower end, and the lower end is the one outside the band.
  const double settle = bisect([&](double t) { return -(std::fabs(pt2(t) - 1) - 0.02); }, last, last + 1e-4);

  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures. That is why the damping 0.3
    // stands again as a number in the table: whoever changes z above must change it there too.
    void (*build)(SimHarness&);
    const char* cell;
    // A peakTime of NAN marks a response without a peak.
    double dt, rise, peakTime, overshoot, settling;
  };
  // For the lag, 10 % and 90 % are reached T ln 9 apart, 4.39 for T = 2, and the remaining 2 % is
  // reached at T ln 50 = 7.82. The overshoot of the second case is 100 exp(-pi z / sqrt(1 - z^2)),
  // about 37.2 %.
  const Case cases[] = {
      {"PT1 T = 2", [](SimHarness& h) { Lag(h, 2); }, "3,1", 0.01, 2 * std::log(9.0), NAN, 0, 2 * std::log(50.0)},
      {"PT2 z = 0.3", [](SimHarness& h) { SecondOrderLoop(h, 0.3); }, "5,1", 0.001, rise, peak,
       100 * std::exp(-std::numbers::pi * z / std::sqrt(1 - z * z)), settle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double dt = c.dt;
    SimHarness h(dt);
    c.build(h);
    // Both cases decay with exp(-t/2), the lag through T = 2 and the loop through z w0 = 0.5.
    // After 60 only exp(-30) is left, so the last value can stand for the final value 1.
    h.diagram.EndTime = 60;
    const std::string file = Save(h, folder.path / "figures.dwk");
    const ProgramRun run = Cli({"simulate", file, "--summary", "--blocks", c.cell, "--format", "json"}, folder.path);
    // Must stop the test here: after a failed run the output may not be JSON, and the parse below
    // would only hide the message in run.err.
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["file"], file);
    // Has to be an ASSERT, because indexing a const JSON array past its end is undefined
    // behaviour.
    ASSERT_EQ(doc["blocks"].size(), 1u);
    const json& b = doc["blocks"][0];
    EXPECT_NEAR(b["final"].get<double>(), 1, 1e-4);
    // The figures are exact to a step on exact samples (step_figures_test); the run itself is a
    // first-order method whose loop error grows with the step: a few steps at most here.
    EXPECT_NEAR(b["rise_time"].get<double>(), c.rise, 5 * dt);
    // NaN compares unequal even to itself, so only isnan can recognise the mark. The lag creeps up
    // to 1 from below and has no maximum to compare.
    if (!std::isnan(c.peakTime)) {
      EXPECT_NEAR(b["peak_time"].get<double>(), c.peakTime, 5 * dt);
    }
    // The tolerance is in percentage points, not relative, so it also works for the lag, whose
    // expected overshoot is 0.
    EXPECT_NEAR(b["overshoot_percent"].get<double>(), c.overshoot, 0.3);
    EXPECT_TRUE(b["settled"].get<bool>());
    EXPECT_NEAR(b["settling_time"].get<double>(), c.settling, 5 * dt);
  }
}

TEST(FiguresCli, ANeverSettlingRunNamesItsGaps) {
  TestFolder folder("tavo_figures");
  SimHarness h(0.01);
  h.block(1, 1, KindPNoGuard, 1).label = "Schwingung";
  h.source(1, 1, SignalSine, 1, 0.5);  // amplitude 1, 0.5 Hz: never in any band
  h.diagram.EndTime = 20;
  const std::string file = Save(h, folder.path / "swinging.dwk");
  const ProgramRun j = Cli({"simulate", file, "--summary", "--format", "json"}, folder.path);
  ASSERT_EQ(j.status, 0) << j.err;
  const json doc = json::parse(j.out);
  const json& b = doc["blocks"][0];
  EXPECT_FALSE(b["settled"].get<bool>());
  // The key is there with the value null, so a reader can tell "never settled" from a settling
  // time of 0.
  EXPECT_TRUE(b["settling_time"].is_null());
  EXPECT_EQ(b["label"], "Schwingung");
  // Not settling is a result and not an error, so the status stays 0. The table says in words what
  // the JSON says with null.
  const ProgramRun table = Cli({"simulate", file, "--summary", "--settle", "5"}, folder.path);
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("nicht eingeschwungen"), std::string::npos) << table.out;
  // A band of 5 is taken and a band of 3 is refused as a bad option, with status 2.
  EXPECT_EQ(Cli({"simulate", file, "--summary", "--settle", "3"}, folder.path).status, 2);
}

// K / (s (1 + s) (1 + s/5)) from the P block to the last lag.
std::string ThirdOrderLoop(const fs::path& path, double k) {
  SimHarness h(0.01);
  h.block(1, 1, KindPNoGuard, k);
  h.block(3, 1, KindI, 1);
  h.block(5, 1, KindPT1, 1, 1);
  h.block(7, 1, KindPT1, 0.2, 1);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 3, 1);
  h.connect(3, 1, 5, 1);
  h.connect(5, 1, 7, 1);
  // No connection leads back from the last lag, so the response between these two cells is that of
  // the open loop, which is what the margins are defined on.
  h.diagram.FreqInputCell = {1, 1};
  h.diagram.FreqOutputCell = {7, 1};
  return Save(h, path);
}

TEST(FiguresCli, MarginsAgainstTheClosedFormAndMarginsThatDoNotExist) {
  TestFolder folder("tavo_margins");
  const double k = 2;
  const std::string file = ThirdOrderLoop(folder.path / "loop.dwk", k);
  // The limits carry no unit of their own. They are read in the unit the run is given: 1/s in the
  // first run, Hz in the second.
  const std::vector<std::string> range = {"--from", "0.01", "--to", "100", "--points", "200", "--format", "json"};
  std::vector<std::string> words = {"freq", file, "--margins", "--unit", "rad"};
  words.insert(words.end(), range.begin(), range.end());
  const ProgramRun run = Cli(words, folder.path);
  ASSERT_EQ(run.status, 0) << run.err;
  const json m = json::parse(run.out);
  EXPECT_EQ(m["unit"], "rad");
  double lo = 1e-3, hi = 10;  // |G| = 1: w^2 (1 + w^2) (1 + w^2/25) = K^2
  // The left side grows steadily with w, so there is one root. Halving by the geometric mean suits
  // a bracket that spans four decades. For K = 2 it ends near w = 1.227.
  for (int i = 0; i < 200; ++i) {
    const double w = std::sqrt(lo * hi);
    (w * w * (1 + w * w) * (1 + w * w / 25) < k * k ? lo : hi) = w;
  }
  // The integrator turns the phase by 90 degrees and each lag by its arctangent, so 180 - 90 -
  // 50.8 - 13.8 leaves a margin of about 25.4 degrees.
  const double wc = lo, pm = 90 - (std::atan(wc) + std::atan(wc / 5)) * 180 / std::numbers::pi;
  EXPECT_NEAR(m["gain_crossover"].get<double>(), wc, wc * 1e-3);
  EXPECT_NEAR(m["phase_margin_deg"].get<double>(), pm, std::fabs(pm) * 1e-3);
  ASSERT_EQ(m["phase_crossovers"].size(), 1u);
  // The phase reaches -180 degrees where the two arctangents add up to 90, that is where w * w/5 =
  // 1. There |G| = K / (sqrt(5) sqrt(6) sqrt(1.2)) = K/6, which gives the gain margin 6/K, or 9.54
  // dB for K = 2.
  EXPECT_NEAR(m["phase_crossovers"][0].get<double>(), std::sqrt(5.0), std::sqrt(5.0) * 1e-3);
  EXPECT_NEAR(m["gain_margin_db"].get<double>(), 20 * std::log10(6 / k), 20 * std::log10(6 / k) * 1e-3);
  EXPECT_FALSE(m["gain_margin_infinite"].get<bool>());

  // In Hz the frequencies are divided by 2 pi.
  words[4] = "hz";
  // Index 4 is the word after --unit, so the order at the start of words must stay as it is. The
  // crossover of 1.227 1/s is expected as 0.195 Hz.
  const json hz = json::parse(Cli(words, folder.path).out);
  EXPECT_NEAR(hz["gain_crossover"].get<double>(), wc / (2 * std::numbers::pi), wc * 1e-3);

  // A lag of gain 0.5: |G| never reaches 1, the phase never reaches -180 deg.
  SimHarness h(0.01);
  h.block(1, 1, KindPT1, 1, 0.5);
  h.source(1, 1, SignalStep, 1);
  h.diagram.FreqInputCell = h.diagram.FreqOutputCell = {1, 1};
  const std::string lag = Save(h, folder.path / "lag.dwk");
  std::vector<std::string> lagWords = {"freq", lag, "--margins"};
  lagWords.insert(lagWords.end(), range.begin(), range.end());
  const json none = json::parse(Cli(lagWords, folder.path).out);
  // A margin that does not exist is null, and a flag beside it says that it is infinite. JSON has
  // no number for infinity, so both keys are needed.
  EXPECT_TRUE(none["gain_crossover"].is_null());
  EXPECT_TRUE(none["phase_margin_deg"].is_null());
  EXPECT_TRUE(none["phase_margin_infinite"].get<bool>());
  EXPECT_TRUE(none["gain_margin_db"].is_null());
  EXPECT_TRUE(none["gain_margin_infinite"].get<bool>());
  EXPECT_TRUE(none["phase_crossovers"].empty());
  const ProgramRun table = Cli({"freq", lag, "--margins"}, folder.path);
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("unendlich"), std::string::npos) << table.out;
}

TEST(FiguresCli, CheckAsJsonHoldsWhatTheTableLists) {
  TestFolder folder("tavo_check_json");
  for (const auto& entry : fs::directory_iterator(fs::path(TAVO_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".dwk") continue;
    SCOPED_TRACE(entry.path().string());
    const ProgramRun table = Cli({"check", entry.path().string()}, folder.path);
    const ProgramRun run = Cli({"check", "--format", "json", entry.path().string()}, folder.path);
    // The table's status is taken as it is, not as 0: an example may have problems, as long as
    // both formats judge it alike.
    ASSERT_EQ(run.status, table.status) << run.err;
    const json doc = json::parse(run.out);
    size_t blocks = 0, sources = 0, connections = 0;
    for (size_t pos = 0; pos < table.out.size();) {
      const size_t end = table.out.find('\n', pos);
      const std::string line = table.out.substr(pos, end - pos);
      // rfind with position 0 tests only the start of the line, and the resulting bool adds 0 or 1
      // to the count.
      blocks += line.rfind("block ", 0) == 0;
      sources += line.rfind("source ", 0) == 0;
      connections += line.rfind("connection ", 0) == 0;
      pos = end + 1;
    }
    EXPECT_EQ(doc["blocks"].size(), blocks);
    EXPECT_EQ(doc["sources"].size(), sources);
    EXPECT_EQ(doc["connections"].size(), connections);
    EXPECT_EQ(doc["clean"].get<bool>(), table.status == 0);
    EXPECT_GT(doc["settings"]["step"].get<double>(), 0);
  }
  // A file with a bad line: its problem with the line number.
  WriteFileBytes(folder.path / "bad.dwk", "Zeiten           1 0.01 1\nG: PT1          x y\n");
  const ProgramRun bad = Cli({"check", "--format", "json", (folder.path / "bad.dwk").string()}, folder.path);
  EXPECT_EQ(bad.status, 1);
  const json doc = json::parse(bad.out);
  EXPECT_FALSE(doc["clean"].get<bool>());
  ASSERT_FALSE(doc["problems"].empty());
  EXPECT_EQ(doc["problems"][0]["line"], 2);
}

TEST(FiguresCli, ManyFilesOnEightCoresGiveWhatEachGivesAlone) {
  TestFolder folder("tavo_batch");
  std::vector<std::string> files;
  // The time constants run from 0.5 to 2.49 in steps of 0.01.
  for (int i = 0; i < 200; ++i) {
    SimHarness h(0.01);
    Lag(h, 0.5 + i / 100.0);  // every file its own answer, so the order shows
    h.diagram.EndTime = 10;
    files.push_back(Save(h, folder.path / ("copy" + std::to_string(i) + ".dwk")));
  }
  // The missing file goes into the middle, so that a failure there would show if it shifted or cut
  // off the answers after it. It becomes docs[100], and copy100 moves to 101.
  files.insert(files.begin() + 100, (folder.path / "missing.dwk").string());
  std::vector<std::string> words = {"simulate", "--summary", "--format", "json", "-j", "8"};
  words.insert(words.end(), files.begin(), files.end());
  const ProgramRun batch = Cli(words, folder.path);
  EXPECT_EQ(batch.status, 2);  // the missing file cannot be read
  const std::vector<json> docs = JsonLines(batch.out);
  // The unreadable file gets a document as well, so 201 files give 201 lines and the index stays
  // the link between the two lists.
  ASSERT_EQ(docs.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    json doc = docs[i];
    EXPECT_EQ(doc["file"], files[i]);
    const ProgramRun alone = Cli({"simulate", "--summary", "--format", "json", files[i]}, folder.path);
    EXPECT_EQ(doc["exit_status"], alone.status);
    // These two keys carry what a single run gives through its exit status and stderr. Without
    // them the batch document must equal the single one. Erasing a key that is absent does
    // nothing.
    doc.erase("exit_status");
    doc.erase("messages");
    if (alone.out.empty()) {
      EXPECT_FALSE(doc.contains("blocks"));
    } else {
      EXPECT_EQ(doc, json::parse(alone.out));
    }
  }
  // The table: a file column, every file once per block.
  std::vector<std::string> tableWords = {"check", "-j", "8"};
  // Only the first 20 files are taken, all before the missing one at index 100, so status 0 can be
  // expected.
  tableWords.insert(tableWords.end(), files.begin(), files.begin() + 20);
  const ProgramRun checks = Cli(tableWords, folder.path);
  EXPECT_EQ(checks.status, 0) << checks.err;
  std::string expected;
  for (size_t i = 0; i < 20; ++i) {
    const ProgramRun alone = Cli({"check", files[i]}, folder.path);
    for (size_t pos = 0; pos < alone.out.size();) {
      const size_t end = alone.out.find('\n', pos);
      expected += files[i] + ": " + alone.out.substr(pos, end - pos) + "\n";
      pos = end + 1;
    }
  }
  // The whole text is compared, so a row out of order or two mixed rows fail even if every row is
  // there.
  EXPECT_EQ(checks.out, expected);
}

// With many files each message names its file: the one a file gives alone, with the file in front
// unless the reader's "FILE:LINE:" already names it.
TEST(FiguresCli, ManyFilesNameTheFileOfEachMessage) {
  TestFolder folder("tavo_batch_messages");
  SimHarness h(0.01);
  Lag(h, 1);
  const std::string lag = Save(h, folder.path / "lag.dwk");
  const std::string broken = (folder.path / "broken.dwk").string();
  WriteFileBytes(broken, "G: PT1 x\n");
  const std::string missing = (folder.path / "missing.dwk").string();
  // The last two words of each case are its files, and the code below cuts them off to build the
  // single run. A new case must keep to that form.
  struct Case {
    std::vector<std::string> words;
    std::string file;
  };
  const Case cases[] = {
      {{"simulate", "--summary", "--blocks", "7,3", lag, missing}, lag},
      {{"simulate", "--summary", "--blocks", "7,3", lag, missing}, missing},
      {{"check", lag, broken}, broken},
      {{"freq", "--margins", "--format", "json", broken, lag}, broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.file);
    std::vector<std::string> alone(c.words.begin(), c.words.end() - 2);
    alone.push_back(c.file);
    const ProgramRun one = Cli(alone, folder.path);
    // Without this check a run with no message would pass, as the loop below would have no line to
    // look for.
    ASSERT_FALSE(one.err.empty());
    const ProgramRun many = Cli(c.words, folder.path);
    EXPECT_NE(many.status, 0);
    for (size_t pos = 0; pos < one.err.size();) {
      const size_t end = one.err.find('\n', pos);
      const std::string line = one.err.substr(pos, end - pos);
      const std::string named = line.rfind(c.file + ":", 0) == 0 ? line : c.file + ": " + line;
      // Each line is searched for anywhere in the output, because the other file of the case may
      // add messages of its own. The newline makes sure that the message ends there too.
      EXPECT_NE(many.err.find(named + "\n"), std::string::npos) << many.err;
      pos = end + 1;
    }
  }
}

TEST(FiguresCli, MarginsOfManyLoopsInOneFolderGiveWhatEachGivesAlone) {
  TestFolder folder("tavo_batch_margins");
  std::vector<std::string> files;
  // The gains run from 0.5 to 11.5 and pass the limit of 6 between i = 5, with a margin of +0.76
  // dB, and i = 6, with -0.70 dB. Both signs of the margin are thus covered.
  for (int i = 0; i < 12; ++i) files.push_back(ThirdOrderLoop(folder.path / ("loop" + std::to_string(i) + ".dwk"), 0.5 + i));
  std::vector<std::string> words = {"freq", "--margins", "--unit", "rad", "--format", "json", "-j", "8"};
  words.insert(words.end(), files.begin(), files.end());
  const ProgramRun batch = Cli(words, folder.path);
  EXPECT_EQ(batch.status, 0) << batch.err;
  const std::vector<json> docs = JsonLines(batch.out);
  ASSERT_EQ(docs.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    json doc = docs[i];
    doc.erase("exit_status");
    doc.erase("messages");
    const ProgramRun alone = Cli({"freq", files[i], "--margins", "--unit", "rad", "--format", "json"}, folder.path);
    EXPECT_EQ(doc, json::parse(alone.out));
    // K beyond 6 makes the loop unstable: its gain margin is negative.
    EXPECT_EQ(doc["gain_margin_db"].get<double>() < 0, 0.5 + static_cast<double>(i) > 6);
  }
  // The table: one row per file, the file in front.
  std::vector<std::string> table = {"freq", "--margins", "-j", "3", files[0], files[1]};
  const ProgramRun rows = Cli(table, folder.path);
  EXPECT_EQ(rows.status, 0);
  // The header row comes first and begins with the file column.
  EXPECT_EQ(rows.out.rfind("Datei", 0), 0u) << rows.out;
  EXPECT_LT(rows.out.find(files[0]), rows.out.find(files[1]));
}

}  // namespace
}  // namespace tavo
