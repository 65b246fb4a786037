/*
 * Sets up one trajectory solve with sampling switched on and returns its samples, filling in the
 * estimated bullet length because no length is passed in. The same temperature, pressure and
 * altitude go both into BallisticInputs and into the StationConditions handed to the solver. Wind
 * direction enters in degrees and is converted to radians for the solver.
 */
#include "app/sampled_trajectory.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/trajectory_solver.hpp"

namespace marvane {

double fallback_bullet_length_m(double diameter, double mass) {
  double length = 0.0;
  if (std::isfinite(diameter) && std::isfinite(mass) && diameter > 0.0 && mass > 0.0) {
    // Length of a solid cylinder of that mass, mass / (π/4·d²·7600); for example d = 0.00782 m and
    // m = 0.0108 kg give about 0.0296 m, 3.8 calibers, inside the clamp.
    double cylinder_length = mass / (std::numbers::pi / 4.0 * diameter * diameter * 7600.0);
    length = std::clamp(cylinder_length / diameter, 2.5, 6.5) * diameter;
  }
  // When the finiteness or sign check fails, length stays 0 and the 4.5-caliber figure is
  // returned.
  return length > 0.0 ? length : 4.5 * diameter;
}

Result<std::vector<TrajectorySample>, MarvaneError> run_sampled_trajectory(
    DragModelArg drag_model, double muzzle_velocity, double bc, double mass, double diameter,
    double sight_height, double temperature, double pressure, double humidity, double altitude,
    double wind_speed, double wind_direction, double range_limit, double sample_interval,
    double launch_angle) {
  BallisticInputs inputs;
  inputs.bc_value = bc;
  inputs.bullet_mass = mass;
  inputs.muzzle_velocity = muzzle_velocity;
  inputs.bullet_diameter = diameter;
  inputs.sight_height = sight_height;
  inputs.temperature = temperature;
  inputs.pressure = pressure;
  inputs.altitude = altitude;
  inputs.muzzle_angle = launch_angle;
  inputs.bullet_length = fallback_bullet_length_m(diameter, mass);
  inputs.sample_interval = sample_interval;
  inputs.sample_trajectory = true;
  inputs.drag_model = drag_model == DragModelArg::G7 ? DragModel::G7 : DragModel::G1;

  StationConditions station{temperature, pressure, humidity, altitude};
  TrajectorySolver solver(std::move(inputs), wind_speed, wind_direction * std::numbers::pi / 180.0,
                          station);
  // The range cap and the 1 ms step are set on the solver after construction and before solve, the
  // same for every table command.
  solver.max_range = range_limit;
  solver.time_step = 0.001;

  auto result = solver.solve();
  if (!result.ok()) return make_err(std::move(result).error());
  std::optional<std::vector<TrajectorySample>>& samples = result.value().sampled_points;
  // A successful solve that produced no sampled points yields an empty list rather than an error.
  if (!samples) return std::vector<TrajectorySample>{};
  return std::move(*samples);
}

}  // namespace marvane
