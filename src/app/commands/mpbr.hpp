#pragma once

// The maximum point-blank range: the zero distance at which the path rises
// at most half the vital zone above the line of sight, and the near zero,
// far zero and range at which it has fallen half the vital zone below it.

#include <functional>
#include <optional>
#include <vector>

#include "app/inputs/field_inputs.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The highest point of a path above the line of sight (m) and its distance
/// (m), the first maximum winning. A path that never rises 1 mm above the
/// line gives its greatest drop below it instead; no samples give zeros.
struct MaxOrdinate {
  double height = 0.0;
  double distance = 0.0;
};
MaxOrdinate max_ordinate(const std::vector<TrajectorySample>& samples);

/// One step of the search: the maximum ordinate of the path zeroed at a
/// distance (m), or none when the zero or the run failed.
using ZeroEvaluation = std::function<std::optional<MaxOrdinate>(double zero_distance)>;

/// The search's answer: the zero distance (m) and maximum ordinate of its
/// last successful evaluation (zeros when none succeeded).
struct OptimalZero {
  double zero_distance = 0.0;
  MaxOrdinate ordinate;
};

/// Bisection of the zero distance between lo and hi (m), at most 60
/// evaluations, for a maximum ordinate within 1 mm of `radius` (m). A failed
/// evaluation counts as a zero too far; an ordinate not a number, as too low.
OptimalZero search_optimal_zero(const ZeroEvaluation& evaluate, double radius, double lo, double hi);

/// Where the path of the optimal zero crosses the line of sight upwards
/// after 5 m (near zero) and downwards after that (far zero), where it has
/// fallen `radius` below the line (the MPBR) and the velocity and energy of
/// the first sample past it; each 0 when the path has no such point. Metres,
/// m/s, joules.
struct MpbrCrossings {
  double near_zero = 0.0;
  double far_zero = 0.0;
  double mpbr = 0.0;
  double impact_velocity = 0.0;
  double impact_energy = 0.0;
};
MpbrCrossings analyse_crossings(const std::vector<TrajectorySample>& samples, double radius);

/// Half a vital zone given in inches (imperial) or centimetres (metric), in m.
double vital_zone_radius(double vital_zone, UnitSystem units);

/// The whole analysis of a shot for a vital-zone radius (m): the search
/// between 50 and 2000 yards (metres in metric runs), then the crossings of
/// the path zeroed at its answer. The final zero's or run's error when it
/// fails.
struct MpbrAnalysis {
  OptimalZero optimal;
  MpbrCrossings crossings;
};
Result<MpbrAnalysis, MarvaneError> analyse_mpbr(const FieldShot& shot, double radius);

}  // namespace marvane
