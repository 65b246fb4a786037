#pragma once

// The shared run of the table commands (wind card, come-ups, range table,
// point-blank range): one trajectory under plain engine defaults, sampled
// at a fixed interval or kept whole.

#include <vector>

#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One sampled shot. Units: m/s, kg, m, °C, hPa, percent, degrees for the
/// wind (the direction it comes from) and radians for the launch angle.
struct SampledShot {
  DragModelArg drag_model = DragModelArg::G1;
  double muzzle_velocity = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  double sight_height = 0.0;
  StationConditions station;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  double range_limit = 0.0;      // m
  double sample_interval = 0.0;  // m
  double launch_angle = 0.0;     // rad
};

/// The samples of the shot under plain engine defaults (twist 12 in right,
/// bore height 0, ground threshold -100 m, adaptive integrator, no optional
/// models, the bullet length estimated), every `sample_interval` metres out
/// to `range_limit`. Returns the solver's error unchanged.
Result<std::vector<TrajectorySample>, MarvaneError> run_sampled_trajectory(const SampledShot& shot);

/// The same shot solved under the same defaults, its path kept whole and
/// not sampled (`sample_interval` plays no part), for callers that read it
/// at ranges of their own.
Result<TrajectoryResult, MarvaneError> solve_plain_shot(const SampledShot& shot);

}  // namespace marvane
