#pragma once

// Fitting a ballistic coefficient to measured drops or remaining velocities:
// a coarse and a fine scan over trial BCs, each scored by the sum of squared
// residuals of a solved trajectory.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane::cli_api {

// What the measured values are: remaining speeds (m/s) or drops (m,
// positive downward) below the reference height.
enum class BcFitBasis { Drop, Velocity };

// Everything a fit holds fixed over its trial BCs (SI units).
struct BcFitContext {
  double muzzle_velocity = 0.0;  // m/s
  DragModel drag_model = DragModel::G1;
  double bullet_mass = 0.0;      // kg
  double bullet_diameter = 0.0;  // m
  double sight_height = 0.0;     // m
  std::optional<double> zero_distance;  // m; zero the shot there first when given
  StationConditions conditions;
  double max_distance = 0.0;  // m, the greatest measured distance
  std::vector<std::pair<double, double>> measurements;  // (distance m, measured value)
  BcFitBasis basis = BcFitBasis::Velocity;
  double reference_height = 0.0;  // m, drops are measured below it
};

struct BcFitEstimate {
  double bc = 0.0;
  double rms = 0.0;               // m/s (velocity basis) or m (drop basis)
  bool at_search_limit = false;  // within 0.011 of either end of the scanned range
  /// The objective is flat over the whole scanned range: every trial that
  /// scored lies as close to the best as models differing by no more than
  /// the flatness RMS would, so the data do not tell one BC from another
  /// and `bc` is arbitrary.
  bool undetermined = false;
};

// Scores one trial BC: builds the default shot with the context's bullet,
// zeroes it when the context has a zero distance, solves it to 1.5 × the
// greatest measured distance and sums the squared residuals. Absent when
// the trial gives no usable trajectory: the zero fails, the solve fails, or
// the path does not reach every measured distance.
std::optional<double> bc_fit_objective(const BcFitContext& context, double trial_bc);

// The coarse (0.01) and fine (0.001) scans over any objective; the range is
// 0.05..0.7 for G7 and 0.1..1.2 otherwise. `measurement_count` divides the
// best score for the RMS. The fit is undetermined when no scored trial
// exceeds the best score by more than models differing from the best one by
// an RMS of `flat_rms` (the unit of the residuals) could: n·flat_rms² +
// 2·flat_rms·√(n·best score).
using BcObjective = std::function<std::optional<double>(double trial_bc)>;
Result<BcFitEstimate, MarvaneError> scan_bc_fit(DragModel drag_model,
                                                std::size_t measurement_count,
                                                const BcObjective& objective,
                                                double flat_rms = 0.0);

/// The fit of the context's measurements with bc_fit_objective. It is
/// undetermined (see scan_bc_fit) for a flatness RMS of 1e-5 of the data's
/// scale: the greatest measured distance for drops (so 0.01 MIL) or the
/// muzzle velocity for speeds. The whole BC range then moves the modelled
/// values by less than any measurement resolves; drops measured only at
/// the zero range are such data.
Result<BcFitEstimate, MarvaneError> estimate_bc_fit(const BcFitContext& context);

}  // namespace marvane::cli_api
