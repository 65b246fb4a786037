/*
 * Turns a SampledShot into BallisticInputs and a TrajectorySolver and solves it. The two public
 * calls share solve_shot and differ only in whether sampling is switched on.
 */
#include "app/commands/sampled_trajectory.hpp"

#include "app/inputs/bullet_length.hpp"
#include "app/inputs/model_choice.hpp"
#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane {

namespace {

Result<TrajectoryResult, MarvaneError> solve_shot(const SampledShot& shot, bool sampled) {
  BallisticInputs inputs;
  inputs.bc_value = shot.bc;
  inputs.bullet_mass = shot.mass;
  inputs.muzzle_velocity = shot.muzzle_velocity;
  inputs.bullet_diameter = shot.diameter;
  inputs.sight_height = shot.sight_height;
  inputs.temperature = shot.station.temperature;
  inputs.pressure = shot.station.pressure;
  inputs.altitude = shot.station.altitude;
  inputs.muzzle_angle = shot.launch_angle;
  // SampledShot has no length field, so the length is estimated from diameter and mass.
  inputs.bullet_length = fallback_bullet_length_m(shot.diameter, shot.mass);
  // When not sampled, the interval and flag keep their BallisticInputs defaults.
  if (sampled) {
    inputs.sample_interval = shot.sample_interval;
    inputs.sample_trajectory = true;
  }
  inputs.drag_model = engine_drag_model(shot.drag_model);

  TrajectorySolver solver(std::move(inputs), shot.wind_speed,
                          units::radians_from_degrees_pi_first(shot.wind_direction), shot.station);
  solver.max_range = shot.range_limit;
  // Every table run uses a fixed 1 ms step.
  solver.time_step = 0.001;
  return solver.solve();
}

}  // namespace

Result<std::vector<TrajectorySample>, MarvaneError> run_sampled_trajectory(const SampledShot& shot) {
  MARVANE_TRY_ASSIGN(TrajectoryResult result, solve_shot(shot, true));
  // A solve that returns no sample list gives an empty vector, not an error.
  if (!result.sampled_points) return std::vector<TrajectorySample>{};
  return std::move(*result.sampled_points);
}

Result<TrajectoryResult, MarvaneError> solve_plain_shot(const SampledShot& shot) { return solve_shot(shot, false); }

}  // namespace marvane
