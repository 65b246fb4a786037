#pragma once

// The trajectory command: the inputs gathered into a TrajectoryConfig, one
// local solve, the figures beside it and the report on standard output.

#include "app/app_error.hpp"
#include "app/diagnostics.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "common/result.hpp"

namespace marvane {

/// Runs the configured shot and writes its report to standard output (wind
/// notes to the diagnostics). Errors: a plain message, the engine's error
/// or the JSON writer's error.
Result<Unit, AppError> run_trajectory(const TrajectoryConfig& config, Diagnostics& diagnostics);

}  // namespace marvane
