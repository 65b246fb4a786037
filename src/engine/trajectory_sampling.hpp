#pragma once

// Resampling of a solved trajectory at fixed downrange intervals, with the
// zero-crossing, Mach-transition and apex marks of the sampled table.

#include <span>
#include <vector>

#include "engine/records.hpp"

namespace marvane::trajectory_sampling {

// The solver's points, handed over column by column (x ascending).
struct TrajectoryData {
  std::vector<double> times;             // s
  std::vector<Vec3> positions;           // m
  std::vector<Vec3> velocities;          // m/s; only the magnitude is used
  std::vector<double> mach_transitions;  // m, downrange distances in recording order
};

// The sight line and the run's summary values.
struct SamplingReference {
  double range = 0.0;                        // m, end of the sampled stretch
  double sight_line_height_at_range = 0.0;   // m
  double time_of_flight = 0.0;               // s, carried for reference
  double max_height = 0.0;                   // m, carried for reference
  double sight_line_height_at_muzzle = 0.0;  // m
};

// One sample every `interval` metres from 0 out to the range (plus 0.1 m of
// tolerance). Empty when the interval is not a positive finite number or the
// range is below 1e-9 m or not finite. Intervals below 0.1 m become 0.1 m.
std::vector<TrajectorySample> sample_trajectory(const TrajectoryData& data,
                                                const SamplingReference& reference,
                                                double interval, double mass);

// Piecewise-linear value of the curve (xs[i], ys[i]) at x, held constant
// beyond both ends; xs ascending. 0 for empty or mismatched lists.
double interpolate(std::span<const double> xs, std::span<const double> ys, double x);

}  // namespace marvane::trajectory_sampling
