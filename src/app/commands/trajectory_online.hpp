#pragma once

// The trajectory command's online mode (--online, --compare): the terms
// consent, one request to the remote calculation service, and its result
// shown, compared with a local solve, or, after a failure with
// --offline-fallback, replaced by the local run.

#include <optional>
#include <string>

#include "app/context.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "app/inputs/trajectory_inputs.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"
#include "online/trajectory_request.hpp"

namespace marvane {

/// The request of the online mode: the configured shot's 20 values (the BC,
/// drag model, mass, velocity and range limit, the zero distance in metres
/// or 100 m without one, wind, atmosphere, slope, diameter, ground, the
/// weather switches, the shear and interpolation words and the step).
Result<TrajectoryRequest, std::string> online_trajectory_request(const commands::Trajectory& command,
                                                                 const TrajectoryConfig& config,
                                                                 std::optional<double> zero_distance_m);

/// The configured shot solved locally for the comparison: the local run's
/// engine inputs without wind bands; none when the solve fails.
std::optional<TrajectoryResult> solve_for_comparison(const TrajectoryConfig& config);

/// The online mode from the gathered inputs to the end of the run.
Outcome run_trajectory_online(const commands::Trajectory& command, const TrajectoryInputs& inputs,
                              const CommandContext& context);

}  // namespace marvane
