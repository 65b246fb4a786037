#pragma once

// The trajectory command: the inputs gathered into a TrajectoryConfig, one
// local solve, the figures beside it and the report on standard output, or
// the dope card written to its PDF file.

#include "app/app_error.hpp"
#include "app/context.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "common/result.hpp"

namespace marvane {

/// Runs the configured shot and writes its report to standard output (wind
/// notes to the context's diagnostics). With --output pdf the dope card is
/// written to its file instead, with the fonts beside the executable or in
/// the home folder and the context's clock, and confirmed on the
/// diagnostics. Errors: a plain message, the engine's error, the JSON
/// writer's error, or the dope card's refusal, rendering or file error.
Result<Unit, AppError> run_trajectory(const TrajectoryConfig& config, const CommandContext& context);

}  // namespace marvane
