/*
 * Prepares and reduces a Monte Carlo dispersion run. monte_carlo_shot checks the command's values
 * and converts them to engine units, and run hands that shot to the engine. monte_carlo_statistics
 * then reduces the returned ranges, impact velocities and impact positions to means, population
 * spreads, extremes and a median offset length. The order is fixed: check, convert, fly, reduce,
 * then write one of three output forms. A hit probability is reported only when the command names
 * a target distance.
 */
#include "app/commands/monte_carlo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/commands/handlers.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/json.hpp"
#include "app/report/streams.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

constexpr double kLaunchHeight = 1.5;      // m above the ground
// The radius used when a target distance is given without --target-radius.
constexpr double kDefaultHitRadius = 0.3;  // m
// Returned for empty lists, so an empty run shows as not-a-number rather than 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

Result<MonteCarloShot, Stop> monte_carlo_shot(const commands::MonteCarlo& command, UnitSystem units) {
  // A wind spread that is not a number is the engine's to refuse, with its
  // own message; a finite one is bounded like the wind itself.
  const std::optional<double> wind_spread =
      std::isfinite(command.wind_std) ? std::optional<double>(command.wind_std) : std::nullopt;
  MARVANE_TRY(check_shot({ShotValue::count("--num-sims", command.num_sims, ShotRule::SimulationCount),
                          {"--velocity", command.velocity, ShotRule::MuzzleVelocity},
                          {"--angle", command.angle, ShotRule::Elevation},
                          {"--bc", command.bc, ShotRule::Positive},
                          {"--mass", command.mass, ShotRule::Positive},
                          {"--diameter", command.diameter, ShotRule::Positive},
                          {"--wind-speed", command.wind_speed, wind_speed_rule(units)},
                          {"--wind-direction", command.wind_direction, ShotRule::Finite},
                          {"--wind-std", wind_spread, wind_speed_rule(units)},
                          // Dispersion is measured ahead of the muzzle, in a zone of some size.
                          {"--target-distance", command.target_distance, ShotRule::Positive},
                          {"--target-radius", command.target_radius, ShotRule::Positive}}));

  const UnitConverter convert(units);
  MonteCarloShot shot;

  BallisticInputs& in = shot.inputs;
  in.bc_value = command.bc;
  // Mass, velocity and diameter go through the unit converter; the angles are always degrees and
  // are only turned into radians.
  in.bullet_mass = convert.mass_kg(command.mass);
  in.muzzle_velocity = convert.velocity_ms(command.velocity);
  in.bullet_diameter = convert.length_m(command.diameter);
  in.muzzle_angle = command.angle * units::kRadiansPerDegree;
  in.bore_height = kLaunchHeight;
  // With the bore at 1.5 m and the ground at 0, a shot fired level comes down after a fall of 1.5
  // m.
  in.ground_threshold = 0.0;

  // The engine takes each spread's magnitude: a negative spread acts as
  // its absolute value.
  MonteCarloParams& params = shot.params;
  // Left unset unless the option was given; run tests it to decide whether to ask for a hit
  // probability.
  if (command.target_distance) params.target_distance = convert.distance_m(*command.target_distance);
  params.num_simulations = static_cast<std::size_t>(command.num_sims);
  params.velocity_std = convert.velocity_ms(command.velocity_std);
  params.angle_std = command.angle_std * units::kRadiansPerDegree;
  params.bc_std = command.bc_std;
  // The raw spread is converted even when it skipped the check above, so a NaN reaches the engine,
  // which judges it.
  params.wind_speed_std = convert.wind_speed_ms(command.wind_std);
  params.wind_speed = convert.wind_speed_ms(command.wind_speed);
  params.wind_direction = command.wind_direction * units::kRadiansPerDegree;
  // The sideways spread is half the elevation spread: an --angle-std of 0.2° gives 0.1°, both in
  // radians.
  params.azimuth_std = params.angle_std / 2.0;

  // Kept apart from params as well, because the engine call takes the wind as separate arguments.
  shot.wind_speed = params.wind_speed;
  shot.wind_direction = params.wind_direction;
  // For example, --target-radius 0.5 in a metric run gives 0.5 m, and leaving it out gives 0.3 m.
  shot.hit_radius = command.target_radius ? convert.distance_m(*command.target_radius) : kDefaultHitRadius;
  return shot;
}

namespace dispersion {

double mean(const std::vector<double>& values) {
  if (values.empty()) return kNaN;
  // Starting from -0.0 keeps a list of only -0.0 at -0.0, since -0.0 + -0.0 is -0.0 while 0.0 +
  // -0.0 would be +0.0. For example, {100, 110, 120} sums to 330 and gives 110.
  double sum = -0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double population_std(const std::vector<double>& values, double average) {
  if (values.empty()) return kNaN;
  double sum = -0.0;
  for (double v : values) sum += (v - average) * (v - average);
  // Divides by n, not n − 1: for {100, 110, 120} about 110 the squares sum to 200, 200 / 3 ≈ 66.7,
  // and the result is ≈ 8.16.
  return std::sqrt(sum / static_cast<double>(values.size()));
}

double min_skipping_nan(const std::vector<double>& values) {
  std::optional<double> lowest;
  for (double v : values) {
    // The optional marks that nothing has been seen yet, so the first non-NaN value is taken
    // whatever its size, infinities included.
    if (!std::isnan(v) && (!lowest || v < *lowest)) lowest = v;
  }
  return lowest.value_or(kNaN);
}

double max_skipping_nan(const std::vector<double>& values) {
  std::optional<double> highest;
  for (double v : values) {
    if (!std::isnan(v) && (!highest || v > *highest)) highest = v;
  }
  return highest.value_or(kNaN);
}

double circular_error_probable(const std::vector<Vec3>& offsets) {
  std::vector<double> lengths;
  lengths.reserve(offsets.size());
  for (const Vec3& p : offsets) {
    // The length of the full three-dimensional offset, with all three components counted.
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (std::isfinite(length)) lengths.push_back(length);
  }
  if (lengths.empty()) return 0.0;
  const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
  // nth_element only partly orders the list, but the element at n / 2 is the one a full sort would
  // put there: {3, 1, 2, 4} gives index 2, and so 3.
  std::nth_element(lengths.begin(), middle, lengths.end());
  return *middle;
}

}  // namespace dispersion

MonteCarloStatistics monte_carlo_statistics(const MonteCarloResults& results, std::optional<double> hit_radius) {
  using namespace dispersion;
  MonteCarloStatistics s;
  MonteCarloReport& r = s.report;
  // Means and spreads do not skip NaN entries, so a single NaN range makes both NaN; the extremes
  // below do skip them.
  r.mean_range = mean(results.ranges);
  r.std_range = population_std(results.ranges, r.mean_range);
  r.mean_impact_velocity = mean(results.impact_velocities);
  r.std_impact_velocity = population_std(results.impact_velocities, r.mean_impact_velocity);
  r.cep = circular_error_probable(results.impact_positions);
  // Without a radius the hit probability keeps the report's default.
  if (hit_radius) r.hit_probability = results.hit_probability(*hit_radius);
  s.range_min = min_skipping_nan(results.ranges);
  s.range_max = max_skipping_nan(results.ranges);
  s.velocity_min = min_skipping_nan(results.impact_velocities);
  s.velocity_max = max_skipping_nan(results.impact_velocities);
  return s;
}

Outcome run(const commands::MonteCarlo& command, const CommandContext& context) {
  // A failed check returns its Stop before any simulation is flown.
  MARVANE_TRY_ASSIGN(const MonteCarloShot shot, monte_carlo_shot(command, context.units));
  // All cores; the results come back in shot order whatever the thread count.
  MARVANE_TRY_ASSIGN(const MonteCarloResults results,
                     cli_api::run_monte_carlo_with_wind(shot.inputs, shot.params, shot.wind_speed,
                                                        shot.wind_direction)
                         .map_error(AppError::engine));
  // A hit probability only makes sense at a target the user named.
  const std::optional<double> radius =
      shot.params.target_distance ? std::optional<double>(shot.hit_radius) : std::nullopt;
  const MonteCarloStatistics statistics = monte_carlo_statistics(results, radius);
  switch (command.output) {
    case MonteCarloOutput::Summary:
      out_write(format_monte_carlo_summary(statistics.report, command.num_sims));
      break;
    case MonteCarloOutput::Full:
      // Only the JSON printer can fail, and its outcome is passed on.
      MARVANE_TRY(print_json(monte_carlo_json(statistics.report)));
      break;
    case MonteCarloOutput::Statistics:
      out_write(format_monte_carlo_statistics(statistics));
      break;
  }
  return Unit{};
}

}  // namespace marvane
