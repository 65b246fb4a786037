#pragma once

// The figures the trajectory report shows beside the solve: the gyroscopic
// stability factor, the spin-drift estimate, and whether the run hit its
// time cap or the ground.

#include "app/inputs/trajectory_config.hpp"
#include "app/report/trajectory_report.hpp"
#include "engine/records.hpp"

namespace marvane {

/// Miller stability factor at the station air (0 when twist, length or
/// diameter leave it undefined).
double trajectory_stability(const TrajectoryConfig& config, const BallisticInputs& inputs, double twist);

/// Stability, spin-drift estimate, time cap and ground strike of a solved run.
TrajectoryFigures trajectory_figures(const TrajectoryConfig& config, const BallisticInputs& inputs,
                                     const TrajectoryResult& result, double twist, bool twist_given);

}  // namespace marvane
