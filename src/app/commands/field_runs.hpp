#pragma once

// The engine runs of the field commands (mpbr, come-ups, wind-card,
// range-table): the zero angle of the gathered shot and its sampled runs.

#include <vector>

#include "app/app_error.hpp"
#include "app/inputs/field_inputs.hpp"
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

/// One sampled run of the shot launched at `angle` (rad) with a wind (m/s,
/// degrees it comes from), out to `range_limit` (m), sampled every
/// `interval` (m).
struct FieldRun {
  double angle = 0.0;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  double range_limit = 0.0;
  double interval = 0.0;
};
Result<std::vector<TrajectorySample>, MarvaneError> field_sampled_run(const FieldShot& shot, const FieldRun& run);

}  // namespace marvane
