/*
 * Turns a gathered field shot into engine runs. field_zero_inputs builds the zero solve's inputs
 * and field_zero_angle finds the launch angle that brings the path back to the line of sight.
 * field_shot_run copies the shot and a FieldRun into one SampledShot, which both the sampled run
 * and the whole-path run use. start_range_table chains the checks, the grid and the zero solve,
 * returning at the first failure, so no table reaches the engine with an unchecked shot or grid.
 */
#include "app/commands/field_runs.hpp"

#include "app/commands/sampled_trajectory.hpp"
#include "app/commands/table_grid.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/inputs/bullet_length.hpp"
#include "app/inputs/model_choice.hpp"
#include "engine/zero_search.hpp"

namespace marvane {

// Only the fields set here differ from the engine defaults, and the bullet length is estimated
// from diameter and mass.
BallisticInputs field_zero_inputs(const FieldShot& shot) {
  BallisticInputs inputs;
  inputs.bc_value = shot.bc;
  inputs.bullet_mass = shot.mass;
  inputs.muzzle_velocity = shot.velocity;
  inputs.bullet_diameter = shot.diameter;
  inputs.bullet_length = fallback_bullet_length_m(shot.diameter, shot.mass);
  inputs.sight_height = shot.sight_height;
  inputs.drag_model = engine_drag_model(shot.drag_model);
  return inputs;
}

Result<double, MarvaneError> field_zero_angle(const FieldShot& shot, double distance) {
  // The bore sits at height 0, so the line of sight crosses the target at
  // the sight height.
  return cli_api::calculate_zero_angle_with_conditions(field_zero_inputs(shot), shot.station, distance,
                                                       shot.sight_height, 0.0, 0.0);
}

namespace {

// The bullet and station come from the shot, while wind, range limit, sample interval and launch
// angle come from the run, so sampled and whole-path runs fly the same shot.
SampledShot field_shot_run(const FieldShot& shot, const FieldRun& run) {
  SampledShot sampled;
  sampled.drag_model = shot.drag_model;
  sampled.muzzle_velocity = shot.velocity;
  sampled.bc = shot.bc;
  sampled.mass = shot.mass;
  sampled.diameter = shot.diameter;
  sampled.sight_height = shot.sight_height;
  sampled.station = shot.station;
  sampled.wind_speed = run.wind_speed;
  sampled.wind_direction = run.wind_direction;
  sampled.range_limit = run.range_limit;
  sampled.sample_interval = run.interval;
  sampled.launch_angle = run.angle;
  return sampled;
}

}  // namespace

Result<std::vector<TrajectorySample>, MarvaneError> field_sampled_run(const FieldShot& shot, const FieldRun& run) {
  return run_sampled_trajectory(field_shot_run(shot, run));
}

Result<TrajectoryResult, MarvaneError> field_path_run(const FieldShot& shot, const FieldRun& run) {
  return solve_plain_shot(field_shot_run(shot, run));
}

Result<TableStart, Stop> start_range_table(const FieldShotValues& values, const std::vector<ShotValue>& own,
                                           const TableRange& range, UnitSystem units) {
  TableStart table;
  MARVANE_TRY_ASSIGN(table.shot, checked_field_shot(values, own));
  MARVANE_TRY_ASSIGN(table.grid, range_grid(range.start, range.end, range.step));
  // The cell check needs the grid's size, so it can only run after the grid is laid out.
  MARVANE_TRY(check_card_cells(range.start, range.end, range.step, table.grid.size(), range.wind_speeds));
  const UnitConverter convert(units);
  // The zero distance arrives in the run's unit and is converted to metres for the engine; an
  // engine failure is wrapped as an application error.
  MARVANE_TRY_ASSIGN(table.run.angle, field_zero_angle(table.shot, convert.distance_m(range.zero_distance))
                                          .map_error(AppError::engine));
  // The limit is taken from the grid's end in metres, so the run covers the last row; wind stays 0
  // for the caller to set.
  table.run.range_limit = table_range_limit(convert.distance_m(range.end));
  return table;
}

}  // namespace marvane
