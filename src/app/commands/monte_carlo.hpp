#pragma once

// The monte-carlo command: many randomly varied shots flown by the engine
// and reduced to the mean and spread of range and impact velocity, a CEP
// figure and a hit probability.

#include <optional>
#include <vector>

#include "app/app_error.hpp"
#include "app/report/monte_carlo_report.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/monte_carlo.hpp"
#include "engine/records.hpp"

namespace marvane {

/// A dispersion run in engine units: the shot, its spreads, the scalar
/// wind and the hit-zone radius.
struct MonteCarloShot {
  BallisticInputs inputs;
  MonteCarloParams params;
  double wind_speed = 0.0;      ///< m/s
  double wind_direction = 0.0;  ///< rad, wind-from
  double hit_radius = 0.0;      ///< m
};

/// Checks the shot's values (shot_check.hpp; at most a million runs; a
/// target distance and a hit radius must be above 0; the wind and a finite
/// wind spread are bounded like any wind speed; whether a spread is a number
/// is the engine's to judge) and
/// converts the options to engine units: the run that reaches the engine.
/// The bullet starts 1.5 m above the ground and each shot ends where it
/// comes down to it.
Result<MonteCarloShot, Stop> monte_carlo_shot(const commands::MonteCarlo& command, UnitSystem units);

namespace dispersion {

/// Arithmetic mean, summed in order from -0.0; NaN for an empty list.
double mean(const std::vector<double>& values);
/// Population standard deviation (divided by n) about `average`; NaN for an
/// empty list.
double population_std(const std::vector<double>& values, double average);
/// Smallest and largest value, NaN entries skipped; NaN when none is left.
double min_skipping_nan(const std::vector<double>& values);
double max_skipping_nan(const std::vector<double>& values);
/// The offset length at index ⌊n / 2⌋ of the finite lengths in ascending
/// order (the upper middle one for even n); 0 when none is finite. Non-finite
/// lengths are dropped before ordering, so no NaN is ever compared.
double circular_error_probable(const std::vector<Vec3>& offsets);

}  // namespace dispersion

/// The statistics of a run; the hit probability within `hit_radius` (m)
/// only when one is given.
MonteCarloStatistics monte_carlo_statistics(const MonteCarloResults& results, std::optional<double> hit_radius);

}  // namespace marvane
