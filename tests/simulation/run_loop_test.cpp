/*
 * Runs RunSteps on small diagrams built with SimHarness and checks what ends a run: the time
 * passing its end, a callback that returns false, an output out of range or a step that fails. A
 * run needs begin() to return Ready first. RunSteps then hands step results to the callback and
 * returns the last one, so the tests compare what the callback saw with what came back. The last
 * test turns output words into block numbers and the matching OutputChosen flags.
 */
#include "simulation/run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "simulation/sim_harness.h"
#include "support/test_files.h"

namespace tavo {
namespace {

TEST(RunLoop, GoesOnWhileTheTimeIsWithinTheEndSoTheLastStepPassesIt) {
  struct Case {
    double dt, end;
    int steps;
  };
  // A time equal to the end still counts as within it: dt 0.25 with end 1.0 goes on at t = 1.0 and
  // stops at 1.25, the fifth step. An end of 0 still gives one step. These dt values are exact in
  // binary, so the times below can be compared with EXPECT_EQ.
  const Case cases[] = {{0.25, 1.0, 5}, {0.5, 0.2, 1}, {0.5, 0.0, 1}, {0.125, 0.5, 5}, {1.0, 3.5, 4}};
  for (const Case& c : cases) {
    SimHarness h(c.dt);
    h.block(1, 1, KindPT1, 1, 1);
    h.source(1, 1, SignalStep, 1);
    ASSERT_EQ(h.begin(), RunStart::Ready);
    std::vector<double> times;
    std::vector<StepOutcome> outcomes;
    const StepResult last = RunSteps(h.ctx, c.end, [&](const StepResult& s) {
      times.push_back(h.sim.SimTime);
      outcomes.push_back(s.outcome);
      // The cap of 100 steps keeps a run that misses its end from looping forever; it lies far
      // above the largest expected count, 5.
      return times.size() < 100;
    });
    EXPECT_EQ(last.outcome, StepOutcome::Ended) << c.dt << " " << c.end;
    ASSERT_EQ(static_cast<int>(times.size()), c.steps) << c.dt << " " << c.end;
    for (int k = 0; k < c.steps; ++k) {
      EXPECT_EQ(times[k], c.dt * (k + 1));
      EXPECT_EQ(outcomes[k], k + 1 < c.steps ? StepOutcome::Going : StepOutcome::Ended);
    }
    EXPECT_GT(times.back(), c.end);
    EXPECT_EQ(h.events.events.size(), 0u);
  }
}

TEST(RunLoop, TheCallerStopsTheRunAfterAStep) {
  SimHarness h(0.1);
  h.block(1, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  int calls = 0;
  // Returning false stops the run after the step just handed over, so the third call is the last.
  // The outcome stays Going because t = 0.3 is far from the end at 100.
  const StepResult last = RunSteps(h.ctx, 100.0, [&](const StepResult&) { return ++calls < 3; });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(last.outcome, StepOutcome::Going);
  EXPECT_NEAR(h.sim.SimTime, 0.3, 1e-12);
}

TEST(RunLoop, AnUnstableStepNamesItsFirstBlockAndEndsTheRunWithOneBox) {
  SimHarness h(0.1);
  h.block(1, 1, KindP, 1);         // block 1, stays in range
  // dt / TI is 0.1 / 0.01 = 10, so the fed-back output grows by a large factor with each step and
  // soon passes 1e30.
  h.block(1, 2, KindI, 0.01);      // block 2, runs away through its own positive feedback
  h.block(2, 2, KindPNoGuard, 1);  // block 3, follows block 2
  h.source(1, 1, SignalStep, 1);
  h.source(1, 2, SignalStep, 1);
  h.connect(1, 2, 1, 2, +1);
  h.connect(1, 2, 2, 2, +1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  std::vector<StepOutcome> outcomes;
  const StepResult last = RunSteps(h.ctx, 1e9, [&](const StepResult& s) {
    outcomes.push_back(s.outcome);
    return outcomes.size() < 100000;
  });
  ASSERT_EQ(last.outcome, StepOutcome::Unstable);
  // Numbers run down column 1 before column 2, so the integrator is 2 and its follower 3. The
  // lowest number out of range is the one named.
  EXPECT_EQ(last.unstableBlock, h.no(1, 2));
  EXPECT_TRUE(OutputOutOfRange(h.out(1, 2)));
  EXPECT_FALSE(OutputOutOfRange(h.out(1, 1)));
  ASSERT_GT(outcomes.size(), 1u);
  EXPECT_EQ(outcomes.back(), StepOutcome::Unstable);
  // Writing k + 1 < size() rather than k < size() - 1 avoids unsigned wrap-around for an empty
  // vector.
  for (size_t k = 0; k + 1 < outcomes.size(); ++k) EXPECT_EQ(outcomes[k], StepOutcome::Going);
  EXPECT_EQ(h.events.count(RunEventKind::Instability), 1);
  EXPECT_EQ(h.events.events.size(), 1u);
}

TEST(RunLoop, AFailedStepEndsTheRunWithoutBeingHandedOn) {
  TestFolder folder("run_loop");
  const std::string path = (folder.path / "signal.dta").string();
  WriteFileBytes(path, std::string(64, '\0'));
  SimHarness h(0.01);
  h.sim.externalFileName = path;
  h.sim.externalNamePreset = true;
  h.block(1, 1, KindPNoGuard, 1.0);
  h.source(1, 1, SignalExternal, 300);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  int calls = 0;
  const StepResult last = RunSteps(h.ctx, 1.0, [&](const StepResult& s) {
    EXPECT_EQ(s.outcome, StepOutcome::Going);
    // The file goes after step 2 has been handed on, so step 3 fails. Its result is returned but
    // not passed to the callback, which is why calls stays at 2 and the Going check above holds.
    if (++calls == 2) std::remove(path.c_str());
    return true;
  });
  EXPECT_EQ(last.outcome, StepOutcome::Failed);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(h.sim.SimOK);
  EXPECT_EQ(h.events.count(RunEventKind::Instability), 0);
}

TEST(RunLoop, OutputWordsChooseTheBlocksInBlockOrder) {
  using B = OutputWords::Blocks;
  struct Case {
    bool marked;  // block (2,1) chosen in the diagram
    OutputWords words;
    // Takes effect when the words ask for the chosen blocks and none is marked. A cell list that
    // matches no block stays empty even when this is true.
    bool allWhenNoneChosen;
    std::vector<CellRef> expected;
  };
  // Block order goes by column, then row: a is 1, b is 2, c is 3. The list {2,1}, {1,1}, {5,5}
  // therefore yields a, c, and the empty cell drops out.
  const CellRef a{1, 1}, b{1, 3}, c{2, 1};
  const Case cases[] = {
      {true, {B::Chosen, {}}, false, {c}},
      {true, {B::Chosen, {}}, true, {c}},
      {false, {B::Chosen, {}}, false, {}},
      {false, {B::Chosen, {}}, true, {a, b, c}},
      {true, {B::All, {}}, false, {a, b, c}},
      {true, {B::Cells, {{2, 1}, {1, 1}, {5, 5}}}, true, {a, c}},
      {false, {B::Cells, {{4, 4}}}, true, {}},
  };
  for (const Case& k : cases) {
    SimHarness h;
    h.block(a.col, a.row, KindP, 1);
    h.block(b.col, b.row, KindP, 1);
    h.block(c.col, c.row, KindP, 1).plotSelected = k.marked;
    h.source(1, 1, SignalStep, 1);
    ASSERT_EQ(h.begin(), RunStart::Ready);
    // Every flag starts at 1, so the loop below also proves that flags of blocks not chosen are
    // cleared, not merely left alone.
    h.run().OutputChosen.fill(1);
    const std::vector<int32_t> chosen = ChooseOutputsByWords(h.diagram, h.run(), k.words, k.allWhenNoneChosen);
    std::vector<int32_t> expected;
    for (const CellRef& cell : k.expected) expected.push_back(h.no(cell.col, cell.row));
    EXPECT_EQ(chosen, expected) << static_cast<int>(k.words.blocks) << " " << k.marked;
    for (int32_t n = 1; n <= h.run().blockCount; ++n) {
      const bool in = std::find(chosen.begin(), chosen.end(), n) != chosen.end();
      EXPECT_EQ(h.run().OutputChosen[n], in ? 1 : 0) << n;
    }
  }
}

}  // namespace
}  // namespace tavo
