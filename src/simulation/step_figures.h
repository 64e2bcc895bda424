// The figures a teacher reads off a step response: initial and final value, rise time, peak,
// overshoot, settling time and undershoot, from the samples of one block's run. Between two
// samples the output is taken as a straight line.
//
//   initial      y at the first sample
//   final        the mean of the samples in the last 1 % of the run's time
//   change       final - initial; a figure that needs a change is undefined when it is 0
//   rise time    from the first crossing of initial + 10 % of the change to the first crossing of
//                initial + 90 % of it
//   peak         the farthest sample in the direction of the change, and its (first) time
//   overshoot    how far the peak lies beyond the final value, in % of the change (0 if not)
//   undershoot   how far the output first goes the wrong way, below the initial value, in % of
//                the change (0 if never)
//   settling     the last time the output leaves the band of +-band % of the change around the
//                final value (the first sample's time when it never leaves it); settled only when
//                every sample in the last 5 % of the run lies inside the band
#pragma once

#include <optional>
#include <vector>

namespace tavo {

// Why a figure has no value.
enum class FigureGap {
  None,
  NoChange,    // the final value equals the initial one
  NoCrossing,  // the output never reaches the level
  NotSettled,  // the last 5 % of the run leave the band
};

struct StepFigure {
  std::optional<double> value;
  FigureGap gap = FigureGap::None;
};

struct StepFigures {
  double initial = 0, final = 0;
  StepFigure riseTime, peak, peakTime, overshootPercent, settlingTime, undershootPercent;
  bool settled = false;
};

// t ascending, y of the same length with at least one sample; bandPercent is 2 or 5.
StepFigures ComputeStepFigures(const std::vector<double>& t, const std::vector<double>& y, double bandPercent);

}  // namespace tavo
