// `tavo-cli freq` as a whole process, run in a scratch folder that receives frequ.dat.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The child inherits the working folder; this test's process is the only one using it.
struct InFolder {
  // This initializer runs before the constructor's body, so it still sees the old folder. The
  // destructor can then go back to it even when an ASSERT leaves the test early.
  fs::path before = fs::current_path();
  explicit InFolder(const fs::path& p) { fs::current_path(p); }
  ~InFolder() { fs::current_path(before); }
};

// Splits at every comma and knows no quoting, which is enough for a table of numbers. The header
// is row 0, and empty output gives no rows at all.
std::vector<std::vector<std::string>> CsvRows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::vector<std::string> f;
    std::string line = out.substr(pos, end - pos), cur;
    for (char c : line) {
      if (c == ',') {
        f.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    // The last field has no comma behind it and must be added here. A line that ends in a comma
    // thus gets an empty last field instead of losing it.
    f.push_back(cur);
    rows.push_back(f);
    pos = end + 1;
  }
  return rows;
}

// Each test gets a fixture of its own, and with it a fresh folder and an empty diagram. The usual
// order is to place elements, save, then run; a change made after save() reaches the program only
// through another save().
class FreqCli : public ::testing::Test {
 protected:
  TestFolder folder{"tavo_freq_cli"};
  std::unique_ptr<Diagram> g = std::make_unique<Diagram>();

  FreqCli() { ResetDiagram(*g); }

  // What the parameters mean depends on the kind: a PI takes gain and then reset time, while a PT1
  // takes its time constant first and its gain second.
  void element(int col, int row, int kind, double p1, double p2 = 0, double p3 = 0) {
    ElementCell& c = Element(*g, col, row);
    c.kind = static_cast<uint8_t>(kind);
    c.param1 = p1;
    c.param2 = p2;
    c.param3 = p3;
  }
  void connect(int fc, int fr, int tc, int tr, bool minus = false) {
    // The count is raised before it is used as index, so connections start at 1, slot 0 stays
    // unused and ConnectionCount is the index of the last one.
    Connection& k = g->connections[++g->ConnectionCount];
    k.fromCol = fc;
    k.fromRow = fr;
    k.toCol = tc;
    k.toRow = tr;
    k.sign = minus ? -1 : 1;
  }
  // PI (KR 2, Tn 4) -> PT1 (K 1, T 0.5) -> PT1 (K 3, T 0.2), the last fed back negatively.
  void loop() {
    element(1, 1, KindPI, 2, 4);
    element(2, 1, KindPT1, 0.5, 1);
    element(3, 1, KindPT1, 0.2, 3);
    connect(1, 1, 2, 1);
    connect(2, 1, 3, 1);
    connect(3, 1, 1, 1, true);
    // The feedback is part of the diagram, so from the first to the last element the program
    // computes the closed loop and not the product of the three.
    g->FreqInputCell = {1, 1};
    g->FreqOutputCell = {3, 1};
  }
  // The name is fixed, so a second save in the same test replaces the first file.
  std::string save() {
    const fs::path p = folder.path / "diagram.dwk";
    std::string error;
    EXPECT_TRUE(WriteDiagramFile(*g, p.string(), error)) << error;
    return p.string();
  }
  // The subcommand is put in front here, so callers pass only the words after it. The folder
  // change lasts until the return, long enough for the child to start in the scratch folder and
  // leave frequ.dat there.
  ProgramRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "freq");
    InFolder here(folder.path);
    return RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", args, folder.path);
  }
  // Nothing removes the model between runs, so a false answer is meaningful only as long as no run
  // in the same test has succeeded.
  bool modelWritten() const { return fs::exists(folder.path / "frequ.dat"); }
};

TEST_F(FreqCli, LoopMatchesTheTransferFunctionWorkedOutByHand) {
  loop();
  const ProgramRun r = run({save(), "--points", "40", "--from", "0.01", "--to", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto rows = CsvRows(r.out);
  // 40 points mean 40 steps and so 41 frequencies; with the header that makes 42 rows.
  ASSERT_EQ(rows.size(), 42u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"f", "omega", "re", "im", "db", "phase"}));
  for (size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 6u);
    const double f = std::strtod(rows[k][0].c_str(), nullptr);
    const double w = std::strtod(rows[k][1].c_str(), nullptr);
    // The frequencies are spaced evenly on a logarithmic scale over four decades: row 1 is 0.01,
    // row 21 is 1 and row 41 is 100.
    EXPECT_NEAR(f, 0.01 * std::pow(10.0, 4.0 * (k - 1) / 40), f * 1e-6);
    EXPECT_NEAR(w / f, 6.2831855, 1e-5);
    // G = R P1 P2 / (1 + R P1 P2) with R = 2 (1 + 1/(4s)), P1 = 1/(1 + 0.5s), P2 = 3/(1 + 0.2s).
    const std::complex<double> s(0, w);
    const std::complex<double> open = 2.0 * (1.0 + 1.0 / (4.0 * s)) / (1.0 + 0.5 * s) * 3.0 / (1.0 + 0.2 * s);
    const std::complex<double> G = open / (1.0 + open);
    const double re = std::strtod(rows[k][2].c_str(), nullptr), im = std::strtod(rows[k][3].c_str(), nullptr);
    EXPECT_NEAR(re, G.real(), 1e-6) << w;
    EXPECT_NEAR(im, G.imag(), 1e-6) << w;
    EXPECT_NEAR(std::strtod(rows[k][4].c_str(), nullptr), 20 * std::log10(std::abs(G)), 1e-4) << w;
    // std::arg gives angles from -180 to 180 degrees, so the phase column must be wrapped into the
    // same range.
    EXPECT_NEAR(std::strtod(rows[k][5].c_str(), nullptr), std::arg(G) * 180 / M_PI, 1e-3) << w;
  }
  // The window's bytes: four blocks, the input block first.
  const std::string dat = ReadFileBytes(folder.path / "frequ.dat");
  // The literal is split because a hex escape takes in all hex digits that follow, and the c would
  // otherwise become part of the byte. The count is 4 for three elements, as the input block is
  // counted too.
  EXPECT_EQ(dat.substr(0, 22), "4    Anzahl der Bl\x94" "cke");
  EXPECT_NE(dat.find("\r\n101    Block Nr. 1    Eingangsblock\r\n1 "), std::string::npos);
  EXPECT_NE(dat.find("\r\n73    Block Nr. 2    PI-Regler\r\n"), std::string::npos);
  EXPECT_NE(dat.find("\r\n 1.00000000000000E+0002    Endkreisfrequenz\r\n"), std::string::npos);
}

TEST_F(FreqCli, CellOptionsAndAngularUnit) {
  loop();
  // This lag is connected to nothing, so a result that matches it shows that --in and --out
  // replaced the cells 1,1 and 3,1 saved in the file.
  element(5, 1, KindPT1, 0.5, 1);
  // Input and output at the lag outside the loop: G = 1 / (1 + 0.5 s).
  const ProgramRun r = run({save(), "--in", "5,1", "--out", "5,1", "--unit", "rad", "--points", "2",
                            "--from", "1", "--to", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = CsvRows(r.out);
  // The header and three frequencies: 1, 2 and 4. At omega 2 the lag is 1 / (1 + j) = 0.5 - 0.5j,
  // with a phase of -45 degrees, so the row can be compared as exact text.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2][0], "2");  // the geometric mean, f = omega
  EXPECT_EQ(rows[2][1], "2");
  EXPECT_EQ(rows[2][2], "0.5");
  EXPECT_EQ(rows[2][3], "-0.5");
  EXPECT_EQ(rows[2][5], "-45");
}

TEST_F(FreqCli, RefusedElementsAreReportedOnceEachAndNothingIsWritten) {
  loop();
  // Neither element is wired to the loop, yet each one refuses the whole diagram and adds its own
  // message, hence the same line twice.
  element(5, 5, KindTwoPoint, 1);
  element(6, 6, KindBacklashRight, 1);
  const ProgramRun r = run({save()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "System nicht durch Frequenzgang darstellbar!\nSystem nicht durch Frequenzgang darstellbar!\n");
  EXPECT_FALSE(modelWritten());
}

TEST_F(FreqCli, BadOptionsExitTwoWithoutAModel) {
  loop();
  const std::string file = save();
  // The cases cover unreadable numbers, a start of 0, an empty range, point counts just outside 2
  // to 5000, cells that cannot be used, an option without its value, no file at all and a word too
  // many.
  const std::vector<std::string> cases[] = {
      {file, "--from", "x"},      {file, "--from", "0"},       {file, "--from", "5", "--to", "5"},
      {file, "--points", "1"},    {file, "--points", "5001"},  {file, "--points", "2.5"},
      {file, "--unit", "khz"},    {file, "--in", "2"},         {file, "--out", "9,9"},
      {file, "--from"},           {},                          {file, "extra"},
      {(folder.path / "missing.dwk").string()},
  };
  for (const auto& args : cases) {
    const ProgramRun r = run(args);
    EXPECT_EQ(r.status, 2) << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    EXPECT_FALSE(modelWritten());
  }
  // With the input cell cleared and no --in given, there is nowhere to start from. This counts as
  // a usage error with status 2, like the bad options above.
  g->FreqInputCell = {0, 0};
  const ProgramRun none = run({save()});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("Kein Eingangsblock"), std::string::npos) << none.err;
}

TEST_F(FreqCli, PointCountBounds) {
  loop();
  const std::string file = save();
  EXPECT_EQ(CsvRows(run({file, "--points", "2"}).out).size(), 4u);
  const ProgramRun most = run({file, "--points", "5000"});
  EXPECT_EQ(most.status, 0);
  // Both ends of the allowed range are accepted, and N points give N + 1 frequencies plus the
  // header.
  EXPECT_EQ(CsvRows(most.out).size(), 5002u);
}

TEST_F(FreqCli, HelpAndUnwritableOutput) {
  const ProgramRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Aufruf: tavo-cli freq DATEI.dwk"), std::string::npos);
  EXPECT_NE(help.out.find("St\xC3\xBCtzstelle"), std::string::npos);  // UTF-8 on the terminal

  loop();
  const std::string file = save();
  // run() is not used here because the output target has to be given, so the folder must be
  // changed by hand.
  InFolder here(folder.path);
  // Linux refuses every write to /dev/full as if the disk were full. The program has to notice
  // this and report it in a single line.
  const ProgramRun full = RunProgramWith(std::string(TAVO_BINARY_DIR) + "/tavo-cli", {"freq", file}, folder.path,
                                         OutputTarget{false, "/dev/full"});
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
}

// The limits are the smallest normal and the largest 32-bit float for omega, and the same divided
// by 2 pi for f. 6e37 Hz would need an omega of 3.77e38, above 3.40282e38, although f itself would
// still fit.
TEST_F(FreqCli, FrequenciesTheTableCannotHoldAreRefusedNamingTheLimit) {
  loop();
  const std::string file = save();
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* err;  // part of stderr
  } cases[] = {
      {{"--from", "1e-40"}, 2, "Die untere Frequenz liegt au\xC3\x9F" "erhalb der 32-Bit-Tabelle"},
      {{"--to", "6e37"}, 2, "(1.87086e-39 bis 5.41576e+37 Hz): '6e37'"},
      {{"--unit", "rad", "--from", "1e-39"}, 2, "(1.17549e-38 bis 3.40282e+38 1/s): '1e-39'"},
      {{"--to", "5e37", "--points", "2"}, 0, ""},  // just inside: omega 3.1e38
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{file};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ProgramRun r = run(words);
    EXPECT_EQ(r.status, c.status) << c.words[1] << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
    }
  }
}

TEST_F(FreqCli, AResponseWithoutAnyValueIsAProblemNotAnAnswer) {
  // Two unit gains in a positive loop: 1 - 1 = 0 at every frequency.
  element(1, 1, KindP, 1);
  element(2, 1, KindP, 1);
  connect(1, 1, 2, 1);
  // Without the minus flag the feedback is added, which makes the denominator 1 - 1.
  connect(2, 1, 1, 1);
  g->FreqInputCell = {1, 1};
  g->FreqOutputCell = {2, 1};
  const ProgramRun r = run({save(), "--points", "10"});
  // Status 1 and not 2: the options are fine and the diagram itself is the problem. The message
  // counts 11 places, because 10 points give 11 frequencies.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("an 11 Stellen nicht berechenbar (Division durch Null)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Der Frequenzgang ist an keiner Stelle berechenbar!"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tavo
