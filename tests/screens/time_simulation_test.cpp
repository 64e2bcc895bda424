#include "screens/time_simulation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plot/curve_data_file.h"
#include "view/time_loop.h"
#include "support/screens_fixture.h"
#include "simulation/simulation_driver.h"
#include "support/stable_names.h"

namespace tavo {
namespace {

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::istringstream in(bytes);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(CurveData, RealsHaveTheFixedScientificForm) {
  struct Case {
    long double value;
    const char* text;
  } cases[] = {
      {0, " 0.00000000000000E+0000"},
      {1, " 1.00000000000000E+0000"},
      {-0.25L, "-2.50000000000000E-0001"},
      {0.01L, " 1.00000000000000E-0002"},
      {123456.789L, " 1.23456789000000E+0005"},
      {1e300L * 1e300L, " 1.00000000000000E+0600"},
      {-1e-4000L, "-1.00000000000000E-4000"},
      {std::numeric_limits<long double>::quiet_NaN(), "                    Nan"},
      {-std::numeric_limits<long double>::infinity(), "                   -Inf"},
  };
  for (const Case& c : cases) {
    char out[32];
    ASSERT_EQ(FormatCurveReal(out, c.value), 23u);
    EXPECT_STREQ(out, c.text);
  }
  char line[kCurveDataLineMax];
  const size_t n = FormatCurveDataLine(line, 2, 0.5L, -3);
  EXPECT_EQ(std::string(line, n), "    2  5.00000000000000E-0001 -3.00000000000000E+0000\r\n");
}

struct SessionTest : ScreensFixture {
  void SetUp() override {
    ScreensFixture::SetUp();
    twoBlocks();
  }
  // The session with the settings it must give back.
  void run() {
    Device& d = app->dev;
    SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
    SetTextJustify(d, 1, 2);
    SetLineStyle(d, 0, 0, 1);
    StartTimeSimulation(*app);
    const Viewport v = GetViewSettings(d);
    EXPECT_EQ(v.x2, MaxX(d));
    EXPECT_FALSE(v.clip);
    EXPECT_EQ(GetTextSettings(d).horizontal, 1);
    EXPECT_EQ(GetTextSettings(d).vertical, 2);
    for (const ElementCell& c : g().elements) ASSERT_EQ(c.BlockNo, 0);
    EXPECT_EQ(app->sim.run, nullptr);
  }
  std::string said() {
    std::string all;
    for (const auto& m : host.printed) all += m + "\n";
    for (const auto& m : host.errorMessages) all += m + "\n";
    return all;
  }
};

TEST_F(SessionTest, RecordedRunWritesItsFilesAndTheScriptUnderTheChosenName) {
  InFolder here("tavo_timeplot");
  app->options.acadRecording = true;
  markChosen(1, 1, 0, 12);
  markChosen(2, 1, 3, 1);
  clickDraw();
  clickWhenDone();  // the plot waits for this click
  host.fileAction(FileAction::Type, "kurve");
  host.fileAction(FileAction::Save);
  run();

  const std::vector<std::string> data = Lines(ReadFileBytes("Dyndat.tmp"));
  ASSERT_GE(data.size(), 4u);
  EXPECT_EQ(data[0], "    1  0.00000000000000E+0000  0.00000000000000E+0000\r");
  EXPECT_EQ(data[1], "    2  0.00000000000000E+0000  0.00000000000000E+0000\r");
  EXPECT_EQ(data[2].substr(0, 29), "    1  1.00000000000000E-0002");
  EXPECT_NEAR(std::stod(data.back().substr(6, 23)), g().EndTime, 0.011);  // the last step is drawn

  const std::string temp = ReadFileBytes("TVCRTSCR.tmp");
  EXPECT_EQ(temp.rfind("   1 LAYER NE Sollwert SE Sollwert \r\n   1 LAYER FA 1\r\n   1 LAYER LS 0.35\r\n", 0), 0u) << temp.substr(0, 200);
  EXPECT_NE(temp.find("   2 LAYER NE Regel_groesse SE Regel_groesse \r\n   2 LAYER FA 154\r\n"), std::string::npos);

  ASSERT_EQ(host.fileRequests.size(), 1u);
  EXPECT_EQ(host.fileRequests[0].caption, "Diagramm als ACAD-Script-Datei speichern");
  EXPECT_EQ(host.fileRequests[0].name, "*.scr");
  const std::string script = ReadFileBytes("kurve.SCR");
  EXPECT_EQ(script.rfind("LINIENTYP S AUSGEZOGEN \r\n\r\nLAYER NE Koordinatensystem SE Koordinatensystem \r\n", 0), 0u)
      << script.substr(0, 120);
  EXPECT_NE(script.find("LAYER NE Regel_groesse SE Regel_groesse \r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\nLINIE "), std::string::npos);
  EXPECT_TRUE(host.errorMessages.empty()) << said();
}

TEST_F(SessionTest, OtherDialectWritesTheShortLineTypeWord) {
  InFolder here("tavo_timeplot");
  app->options.acadRecording = true;
  app->config.AcadDialect = "ACADLT_97";
  markChosen(1, 1);
  clickDraw();
  clickWhenDone();
  host.fileAction(FileAction::Type, "alt.txt");
  host.fileAction(FileAction::Save);
  run();
  const std::string script = ReadFileBytes("alt.SCR");
  EXPECT_EQ(script.rfind("LINIENTP S AUSGEZOGEN \r\n", 0), 0u) << script.substr(0, 60);
  EXPECT_NE(script.find("LINIENTP s "), std::string::npos);
}

TEST_F(SessionTest, LeftClickEndsTheRunAtTheCurrentStepAndThePlotWaitsForAnother) {
  InFolder here("tavo_timeplot");
  app->options.acadRecording = true;
  g().EndTime = 5;
  markChosen(2, 1);
  clickDraw();
  clickAfter(0.3);
  host.idle(50);
  click(500, 400);
  host.fileAction(FileAction::Cancel);
  run();
  const std::vector<std::string> data = Lines(ReadFileBytes("Dyndat.tmp"));
  const double last = std::stod(data.back().substr(6, 23));
  EXPECT_GT(app->sim.SimTime, 0.3);
  EXPECT_LT(app->sim.SimTime, 0.35);
  EXPECT_LE(last, app->sim.SimTime + 1e-9);
  EXPECT_FALSE(std::filesystem::exists("kurve.SCR"));
}

TEST_F(SessionTest, TempoLetsTheRunKeepItsPaceAndAClickStillEndsIt) {
  InFolder here("tavo_timeplot");
  g().EndTime = 50;
  g().TimeAxisRange = 60;  // one time window: no pause between windows in the measured second
  // Without TEMPO the run is as fast as the steps; with TEMPO F it takes 1/F s per simulated second.
  for (double tempo : {0.0, 1.0, 4.0}) {
    SCOPED_TRACE(tempo);
    app->config.tempo = tempo;
    uint32_t at1 = 0, at2 = 0;
    markChosen(2, 1);
    clickDraw();
    host.until([&] { return app->sim.SimTime > 0.5 && (at1 = host.tickCount(), true); });
    host.until([&] { return app->sim.SimTime > 1.5 && (at2 = host.tickCount(), true); });
    click(500, 400);  // ends the run
    click(500, 400);  // lets the last plot go
    run();
    EXPECT_LT(app->sim.SimTime, 1.6);  // the click ended it
    const double wall = (at2 - at1) / 1000.0;
    if (tempo > 0) {
      EXPECT_NEAR(wall, 1.0 / tempo, 0.1 / tempo);
    } else {
      EXPECT_LT(wall, 0.5);
    }
  }
}

TEST_F(SessionTest, DivergingLoopShowsTheInstabilityBoxOnceAndStops) {
  host.printing = true;
  block(3, 1, KindI, 0.01, 0, "i1");
  block(3, 2, KindI, 0.01, 0, "i2");
  step(3, 1);
  connect(3, 1, 3, 1);
  connect(3, 1, 3, 2);
  connect(3, 2, 3, 2);
  markChosen(3, 1);
  markChosen(3, 2);
  g().EndTime = 20;
  clickDraw();
  host.until([this] { return !host.printed.empty(); });
  click(500, 400);
  run();
  int boxes = 0;
  for (const std::string& m : host.printed) boxes += m.find("System instabil !!!") != std::string::npos;
  EXPECT_EQ(boxes, 1) << said();
  EXPECT_LT(app->sim.SimTime, 2.0);
}

// The paths of the command, each with what it says and whether the plot ran.
struct PathCase {
  const char* name;
  void (*prepare)(SessionTest&);
  const char* message;  // part of what the program said, empty for nothing
  bool plotted;
};

const PathCase kPaths[] = {
    {"CancelWithoutChoice", [](SessionTest& t) { t.clickCancel(); }, " Kein Glied zur Signalausgabe gew\xE4hlt! ", false},
    {"CancelWithChoice",
     [](SessionTest& t) {
       t.markChosen(1, 1);
       t.clickCancel();
     },
     "", false},
    {"ClickLeftOfBothButtonsStartsTheRun",
     [](SessionTest& t) {
       t.clickCell(1, 1);
       t.click(300, 10);
       t.clickWhenDone();
     },
     "", true},
    {"NoSource", [](SessionTest& t) { Signal(t.g(), 1, 1).kind = SignalNone; }, " Kein Eingangssignal! ", false},
    {"NoBlock",
     [](SessionTest& t) {
       ResetDiagram(t.g());
       t.g().EndTime = 1;
     },
     " Kein Glied gew\xE4hlt! ", false},
    {"TooManyDeadTimes",
     [](SessionTest& t) {
       for (int r = 1; r <= 4; ++r) t.block(5, r, KindDeadTime, 0.1);
     },
     "zu viele Totzeit-Glieder ", false},
    {"ZeroTimeAxis", [](SessionTest& t) { t.g().TimeAxisRange = 0; }, "L\xE4nge der Zeitachse", false},
    {"ZeroYFactorStillRuns",
     [](SessionTest& t) {
       t.g().YFactor = 0;
       t.markChosen(2, 1);
       t.clickDraw();
       t.clickWhenDone();
     },
     "", true},
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

struct PathTest : SessionTest, ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, SaysWhatItMustAndGivesTheScreenBack) {
  const PathCase& c = GetParam();
  host.printing = true;  // messages are collected instead of waiting for a click
  c.prepare(*this);
  run();
  EXPECT_TRUE(host.scriptDone()) << host.pending();
  if (*c.message) {
    EXPECT_NE(said().find(c.message), std::string::npos) << said();
  }
  else EXPECT_EQ(said(), "");
  EXPECT_EQ(app->sim.SimTime > 0.5, c.plotted);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

TEST(StableNames, NoParameterIsNamedByItsBytes) {
  EXPECT_EQ(TestsNamedByTheirBytes(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavo
