// The example diagrams in examples/ are built here and must be exactly what the writer produces
// for them. Run with TAVO_WRITE_EXAMPLES=1 to write them anew after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"

#include "support/diagram_cells.h"
#include "support/stable_names.h"

namespace tavo {
namespace {

ElementCell& Block(Diagram& g, int col, int row, ElementKind kind, double p1, double p2, double p3,
                   const std::string& label, int16_t plotColor = -1) {
  ElementCell& c = PlaceBlock(g, col, row, kind, p1, p2, p3);
  c.label = label;
  if (plotColor >= 0) {
    c.plotSelected = 1;
    c.plotLineStyle = 0;
    c.plotThickness = 1;
    c.plotColor = plotColor;
  }
  return c;
}

void Settings(Diagram& g, const char* name, double endTime, double step, double timeAxis) {
  g.DiagramName = name;
  g.EndTime = endTime;
  g.IterationInterval = step;
  g.TimeAxisRange = timeAxis;
}

// A P block of gain 1 fed by a step of the given height (step amplitude 1), plotted in colour 1.
void StepInput(Diagram& g, int col, int row, const std::string& label, double height = 1) {
  Block(g, col, row, KindP, 1, 0, 0, label, 1);
  Signal(g, col, row) = SignalCell{SignalStep, 1, height};
  g.StepAmplitudeTable[1] = height;
}

// Plus connections from each of the row's columns to the next.
void Chain(Diagram& g, int row, std::initializer_list<int> cols) {
  for (auto c = cols.begin(); c + 1 != cols.end(); ++c) AppendConnection(g, *c, row, *(c + 1), row, 1);
}

// Feedback from the output of (fromCol, row) one row down, back to toCol and up into its summation
// point: across, down, back, up.
Connection& FeedBack(Diagram& g, int fromCol, int toCol, int row) {
  Connection& back = AppendConnection(g, fromCol, row, toCol, row, -1);
  back.corners[0] = CornerPoint{fromCol + 1, row, 15, 71};
  back.corners[1] = CornerPoint{fromCol + 1, row + 1, 15, 71};
  back.corners[2] = CornerPoint{toCol, row + 1, 20, 71};
  back.corners[3] = CornerPoint{toCol, row, 20, 71};
  return back;
}

void FrequencyPath(Diagram& g, CellRef in, CellRef out) {
  g.FreqInputCell = in;
  g.FreqOutputCell = out;
}

// Step response of a first-order lag: the step and the response plotted together.
void Pt1StepResponse(Diagram& g) {
  Settings(g, "PT1-Sprung", 15, 0.01, 16.5);
  StepInput(g, 1, 2, "Eingang");
  Block(g, 3, 2, KindPT1, 2, 1, 0, "Ausgang", 12);
  Chain(g, 2, {1, 3});
  FrequencyPath(g, {1, 2}, {3, 2});
}

// A PI controller with two first-order lags, closed by minus feedback below the forward path.
void PiControlLoop(Diagram& g) {
  Settings(g, "PI-Regelkreis", 30, 0.01, 33);
  StepInput(g, 1, 3, "Sollwert");
  Block(g, 3, 3, KindPI, 1, 2, 0, "Stellgr\xF6\xDF" "e", 2);
  Block(g, 5, 3, KindPT1, 1, 1, 0, "Strecke 1");
  Block(g, 7, 3, KindPT1, 3, 1, 0, "Regelgr\xF6\xDF" "e", 12);
  Chain(g, 3, {1, 3, 5, 7});
  FeedBack(g, 7, 3, 3);
  // Set point to controlled variable: the closed loop.
  FrequencyPath(g, {1, 3}, {7, 3});
}

// A band-pass fed by a sine at its centre frequency; also marked for the frequency response.
void BandPassSine(Diagram& g) {
  Settings(g, "Bandpass", 20, 0.001, 22);
  g.YFactor = -1.3;
  Block(g, 1, 2, KindP, 1, 0, 0, "Eingang", 1);
  Signal(g, 1, 2) = SignalCell{SignalSine, 0.5};
  Block(g, 3, 2, KindBandPass, 1, 0.5, 0.2, "Ausgang", 12);
  Chain(g, 2, {1, 3});
  FrequencyPath(g, {1, 2}, {3, 2});
}

// A PI controller closing a loop through the converter card: the set point from a step, the measured
// value from A/D channel 0, the controller's output on D/A channel 0. With "SIMKARTE" in TAVO.ini the
// simulated card's first-order plant lies between the two; "Grafik f(t)" runs it in real time.
void RealTimeLoop(Diagram& g) {
  Settings(g, "Echtzeit", 20, 0.05, 10);
  g.SampleInterval = 0.05;
  StepInput(g, 1, 2, "Sollwert");
  Block(g, 1, 4, KindP, 1, 0, 0, "Istwert", 12);
  Signal(g, 1, 4) = SignalCell{SignalAD, 1};
  Block(g, 3, 2, KindPI, 1, 1, 0, "Regler", 2);
  Block(g, 5, 2, KindDA, 1, 0, 0, "Stellgr\xF6\xDF" "e");
  AppendConnection(g, 1, 2, 3, 2, 1);
  // The measured value across to the controller's column and up into its summation point.
  Connection& measured = AppendConnection(g, 1, 4, 3, 2, -1);
  measured.corners[0] = CornerPoint{3, 4, 20, 71};
  measured.corners[1] = CornerPoint{3, 2, 20, 71};
  AppendConnection(g, 3, 2, 5, 2, 1);
  // The converter blocks have no frequency response: the analyses say so.
  FrequencyPath(g, {1, 2}, {3, 2});
}

// An integrator and a lag in a unit feedback loop: a second-order system with damping 0.25 and
// natural frequency 0.5 1/s, whose step response overshoots by 44 % and rings.
void OscillatingPt2(Diagram& g) {
  Settings(g, "PT2-Schwingung", 40, 0.01, 44);
  g.YFactor = 1.6;
  StepInput(g, 1, 3, "Eingang");
  Block(g, 3, 3, KindI, 1, 0, 0, "Integrator");
  Block(g, 5, 3, KindPT1, 4, 1, 0, "Ausgang", 12);
  Chain(g, 3, {1, 3, 5});
  FeedBack(g, 5, 3, 3);
  FrequencyPath(g, {1, 3}, {5, 3});
}

// The PI loop's plant under a P controller with gain 2: the loop settles, but a third of the set
// point stays as lasting control error (1 / (1 + 2)).
void PControlLoop(Diagram& g) {
  Settings(g, "P-Regelkreis", 30, 0.01, 33);
  StepInput(g, 1, 3, "Sollwert");
  Block(g, 3, 3, KindP, 2, 0, 0, "Stellgr\xF6\xDF" "e", 2);
  Block(g, 5, 3, KindPT1, 1, 1, 0, "Strecke 1");
  Block(g, 7, 3, KindPT1, 3, 1, 0, "Regelgr\xF6\xDF" "e", 12);
  Chain(g, 3, {1, 3, 5, 7});
  FeedBack(g, 7, 3, 3);
  FrequencyPath(g, {1, 3}, {7, 3});
}

// A P controller and three equal lags without feedback: the open loop, whose locus crosses the
// negative real axis at -0.5 (gain margin 2) and whose phase margin is about 27 degrees.
void OpenLoop(Diagram& g) {
  Settings(g, "Offener-Kreis", 20, 0.01, 22);
  g.YFactor = 5;
  StepInput(g, 1, 3, "Regelabweichung");
  Block(g, 3, 3, KindP, 4, 0, 0, "P-Regler");
  Block(g, 5, 3, KindPT1, 1, 1, 0, "Strecke 1");
  Block(g, 7, 3, KindPT1, 1, 1, 0, "Strecke 2");
  Block(g, 9, 3, KindPT1, 1, 1, 0, "Regelgr\xF6\xDF" "e", 12);
  Chain(g, 3, {1, 3, 5, 7, 9});
  FrequencyPath(g, {1, 3}, {9, 3});
}

// A PI controller on a lag followed by a dead time of 1 s, closed by minus feedback. The controller
// cancels the lag, so the open loop is 0.75/s times the dead time: phase margin about 47 degrees,
// an overshoot of about a quarter; with KR above pi the loop oscillates ever more.
void DeadTimeLoop(Diagram& g) {
  Settings(g, "Totzeitkreis", 30, 0.01, 33);
  g.YFactor = 2.5;
  StepInput(g, 1, 3, "Sollwert");
  Block(g, 3, 3, KindPI, 1.5, 2, 0, "Regler", 2);
  Block(g, 5, 3, KindPT1, 2, 1, 0, "Strecke");
  Block(g, 7, 3, KindDeadTime, 1, 0, 0, "Regelgr\xF6\xDF" "e", 12);
  Chain(g, 3, {1, 3, 5, 7});
  FeedBack(g, 7, 3, 3);
  FrequencyPath(g, {1, 3}, {7, 3});
}

// A two-point controller with 5 % hysteresis heating a lag towards the set point 0.6: the
// temperature swings between the switching points. It has no frequency response.
void TwoPointController(Diagram& g) {
  Settings(g, "Zweipunktregler", 20, 0.01, 22);
  StepInput(g, 1, 3, "Sollwert", 0.6);
  Block(g, 3, 3, KindTwoPoint, 5, 0, 0, "Heizung", 2);
  Block(g, 5, 3, KindPT1, 2, 1, 0, "Temperatur", 12);
  Chain(g, 3, {1, 3, 5});
  FeedBack(g, 5, 3, 3);
  FrequencyPath(g, {1, 3}, {5, 3});
}

// A PI controller whose output is sampled and held every 0.5 s before it reaches the lag: the
// manipulated variable moves in stairs.
void SampledLoop(Diagram& g) {
  Settings(g, "Abtastregelkreis", 20, 0.01, 22);
  g.YFactor = 2.5;
  StepInput(g, 1, 3, "Sollwert");
  Block(g, 3, 3, KindPI, 1, 1, 0, "Regler");
  Block(g, 5, 3, KindSampleHold, 0.5, 0, 0, "Stellgr\xF6\xDF" "e", 2);
  Block(g, 7, 3, KindPT1, 2, 1, 0, "Regelgr\xF6\xDF" "e", 12);
  Chain(g, 3, {1, 3, 5, 7});
  FeedBack(g, 7, 3, 3);
  FrequencyPath(g, {1, 3}, {7, 3});
}

struct Example {
  const char* file;
  std::function<void(Diagram&)> build;
};
// The test list names a case by its file, never by its bytes (which hold addresses).
void PrintTo(const Example& e, std::ostream* os) { *os << e.file; }

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, AreWhatTheWriterProducesAndReadBackClean) {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  GetParam().build(*g);
  std::string bytes;
  WriteDiagram(*g, bytes);
  std::string path = std::string(TAVO_SOURCE_DIR) + "/examples/" + GetParam().file;
  if (std::getenv("TAVO_WRITE_EXAMPLES")) {
    std::string error;
    ASSERT_TRUE(WriteDiagramFile(*g, path, error)) << error;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), bytes) << path;

  auto back = std::make_unique<Diagram>();
  ResetDiagram(*back);
  DwkReadResult r;
  ASSERT_TRUE(ReadDiagramFile(path, *back, r));
  EXPECT_TRUE(r.clean());
  EXPECT_EQ(back->ConnectionCount, g->ConnectionCount);
}

INSTANTIATE_TEST_SUITE_P(All, Examples,
                         ::testing::Values(Example{"pt1_sprungantwort.dwk", Pt1StepResponse},
                                           Example{"pi_regelkreis.dwk", PiControlLoop},
                                           Example{"bandpass_sinus.dwk", BandPassSine},
                                           Example{"echtzeit_simkarte.dwk", RealTimeLoop},
                                           Example{"pt2_schwingung.dwk", OscillatingPt2},
                                           Example{"p_regelkreis.dwk", PControlLoop},
                                           Example{"offener_kreis.dwk", OpenLoop},
                                           Example{"totzeit_regelkreis.dwk", DeadTimeLoop},
                                           Example{"zweipunkt_regler.dwk", TwoPointController},
                                           Example{"abtast_regelkreis.dwk", SampledLoop}),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });


TEST(StableNames, NoParameterIsNamedByItsBytes) {
  EXPECT_EQ(TestsNamedByTheirBytes(), std::vector<std::string>{});
}
}  // namespace
}  // namespace tavo
