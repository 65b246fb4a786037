#pragma once

// The engine runs of the field commands (mpbr, come-ups, wind-card,
// range-table): the zero angle of the gathered shot and its runs, sampled
// or read whole.

#include <cstddef>
#include <vector>

#include "app/app_error.hpp"
#include "app/inputs/field_inputs.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/stop.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The engine inputs of the zero solve: the shot's bullet, velocity, sight
/// height and drag model, the bullet length estimated from diameter and
/// mass, everything else at the engine defaults.
BallisticInputs field_zero_inputs(const FieldShot& shot);

/// The launch angle (rad) that puts the windless path on the line of sight
/// at `distance` (m), under the shot's station conditions. The engine's
/// error when it has none.
Result<double, MarvaneError> field_zero_angle(const FieldShot& shot, double distance);

/// One run of the shot launched at `angle` (rad) with a wind (m/s, degrees
/// it comes from), out to `range_limit` (m); a sampled run is sampled every
/// `interval` (m).
struct FieldRun {
  double angle = 0.0;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  double range_limit = 0.0;
  double interval = 0.0;
};
Result<std::vector<TrajectorySample>, MarvaneError> field_sampled_run(const FieldShot& shot, const FieldRun& run);

/// The same run's whole path, unsampled (`interval` plays no part).
Result<TrajectoryResult, MarvaneError> field_path_run(const FieldShot& shot, const FieldRun& run);

/// The rows of a range table (come-ups, range-table, wind-card) in the run's
/// distance unit: the zero distance and the grid from `start` to `end` in
/// steps of `step`; `wind_speeds` columns per row (the wind card's), 1 for
/// the other tables.
struct TableRange {
  double zero_distance = 0.0;
  double start = 0.0;
  double end = 0.0;
  double step = 0.0;
  std::size_t wind_speeds = 1;
};

/// What a range table starts from: the checked shot, the rows' ranges, and
/// the windless run through the zero that reaches past the last row (the
/// caller adds its wind).
struct TableStart {
  FieldShot shot;
  std::vector<double> grid;
  FieldRun run;
};

/// Checks the gathered shot with the command's own values, lays out the
/// grid, checks its cells and finds the zero angle, stopping at the first
/// that fails.
Result<TableStart, Stop> start_range_table(const FieldShotValues& values, const std::vector<ShotValue>& own,
                                           const TableRange& range, UnitSystem units);

}  // namespace marvane
