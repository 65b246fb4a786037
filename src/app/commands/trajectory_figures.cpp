/*
 * Works out the figures shown beside a trajectory solve: Miller's stability factor, spin drift,
 * and whether the run hit the time cap or struck the ground. trajectory_figures computes the
 * stability first, and spin drift is worked out only when that factor is positive.
 */
#include "app/commands/trajectory_figures.hpp"

#include <algorithm>
#include <cmath>

#include "common/units.hpp"
#include "engine/atmosphere.hpp"
#include "engine/spin_decay.hpp"
#include "engine/stability.hpp"

namespace marvane {

double trajectory_stability(const TrajectoryConfig& config, const BallisticInputs& inputs, double twist) {
  // !(twist > 0.0) is also true for a NaN twist. In these cases the factor is 0, which also rules
  // out spin drift.
  if (!(twist > 0.0) || inputs.bullet_length == 0.0 || inputs.bullet_diameter == 0.0) return 0.0;
  const atmosphere::StationValues station = atmosphere::resolve_station_conditions(
      config.temperature, config.pressure, config.altitude, config.temperature_given, config.pressure_given);
  // Mass kg→grains, diameter and length m→inches; the twist goes in as given.
  const stability::MillerBullet bullet{config.mass / units::kKgPerGrain, config.diameter / units::kMetresPerInch,
                                       inputs.bullet_length / units::kMetresPerInch, twist};
  // Velocity m/s→fps. Where Miller's rule gives no value, the factor is 0.
  return stability::stability_factor(bullet, config.velocity * units::kFpsPerMetrePerSecond,
                                     stability::MillerAir{station.temperature, station.pressure})
      .value_or(0.0);
}

TrajectoryFigures trajectory_figures(const TrajectoryConfig& config, const BallisticInputs& inputs,
                                     const TrajectoryResult& result, double twist, bool twist_given) {
  TrajectoryFigures f;
  f.twist = twist;
  f.twist_given = twist_given;
  f.stability = trajectory_stability(config, inputs, twist);

  const double tof = result.time_of_flight;
  // Outside this case spin_drift keeps its default.
  if (config.enable_spin_drift && f.stability > 0.0 && tof > 0.0) {
    // The decay uses the mean of muzzle and impact velocity: 800 and 400 m/s give 600.
    const double decay = spin_decay::calculate_spin_decay_correction_factor(
        spin_decay::SpinDecayParameters{0.0001, 0.00001, 1.0}, tof, (config.velocity + result.impact_velocity) / 2.0,
        config.mass / units::kKgPerGrain, config.diameter / units::kMetresPerInch,
        inputs.bullet_length / units::kMetresPerInch);
    const double hand = config.twist_right ? 1.0 : -1.0;
    // Drift is 1.25 × (Sg + 1.2) × tof^1.83 in inches, scaled by the clamped decay, turned into
    // metres and signed by the twist's hand. With Sg 1.8, tof 1 s and decay 1 that is 3.75 in, or
    // 0.09525 m, negative for a left twist.
    f.spin_drift = units::kMetresPerInch * hand * 1.25 * (f.stability + 1.2) * std::pow(tof, 1.83) *
                   std::clamp(decay, 0.0, 1.0);
  }

  if (!result.points.empty()) {
    const TrajectoryPoint& last = result.points.back();
    // The tolerance is 0.1 % of the range limit, with a floor of 1e-6. With a 1000 m limit, a run
    // ending at 999.5 m counts as reaching it, so time_cap stays false.
    const double tolerance = std::fmax(std::fabs(config.max_range) * 0.001, 1e-6);
    // 99.95: just short of the 100 s cap, wherever the last step lands.
    f.time_cap = last.time >= 99.95 && result.max_range < config.max_range - tolerance;
    // The solver stops at the first state below the ground without storing
    // it, so the last point is still above the ground: how the run ended
    // tells a strike, not the last height.
    f.ground_strike = !f.time_cap && !config.ignore_ground_impact && result.end == TrajectoryEnd::Ground;
  }
  return f;
}

}  // namespace marvane
