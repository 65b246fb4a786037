#pragma once

// Zero-angle search: the launch elevation at which the path passes through a
// given height at a given downrange distance. A few probe trajectories
// bracket the angle, then bisection on the angle closes in on it.

#include <functional>
#include <optional>
#include <vector>

#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane::cli_api {

// One trial of the search: the path's height (m) at the target distance for
// a launch angle (rad); absent when the path never reaches the distance.
using ZeroTrial = std::function<Result<std::optional<double>, MarvaneError>(double angle)>;

// The bracket-and-bisect search over any trial. The first two probes (0 and
// 0.2 rad) and every bisection step return a trial's error unchanged; the
// three wider probes (0.4, 0.6000000000000001 and 0.785 rad) treat an error
// as "no bracket". The bisection gives up after max_bisection_steps; with
// the default of 60 the bracket-width tests always end it first.
Result<double, MarvaneError> search_zero_angle(const ZeroTrial& trial, double target_height,
                                               int max_bisection_steps = 60);

// Height (m) at downrange distance d of a list of points, interpolated
// linearly in x between the first point with x >= d and the one before it;
// absent when no point reaches d.
std::optional<double> height_at_distance(const std::vector<TrajectoryPoint>& points, double d);

// One real trial: solves a copy of the inputs launched at `angle` with the
// aerodynamic jump off, to a range limit of 2 × target_distance, and returns
// its height at target_distance.
Result<std::optional<double>, MarvaneError> zero_height_at_angle(
    const BallisticInputs& inputs, const StationConditions& conditions, double target_distance,
    double wind_speed, double wind_direction, double angle);

// The launch angle (rad above the horizontal) that puts the path at
// target_height (in the solver's frame, where the muzzle is at bore_height)
// at target_distance (m), with the scalar wind (m/s, rad wind-from). The
// inputs' own muzzle angle is ignored.
Result<double, MarvaneError> calculate_zero_angle_with_conditions(
    BallisticInputs inputs, StationConditions conditions, double target_distance,
    double target_height, double wind_speed, double wind_direction);

}  // namespace marvane::cli_api
