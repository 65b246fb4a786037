#pragma once

// The trajectory run's engine inputs: the configuration copied into the
// engine's BallisticInputs, the twist it assumes, and the downrange wind
// bands prepared for the solver.

#include <optional>

#include "app/app_error.hpp"
#include "app/diagnostics.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The twist of the run: the given one, else the engine's default-twist rule.
double trajectory_twist(const TrajectoryConfig& config);

/// The given bands; else, with `use_bc_segments`, bands estimated from the
/// BC, the diameter (m) and the mass (kg); else none.
std::optional<std::vector<BcSegment>> bc_segments_or_estimate(std::optional<std::vector<BcSegment>> bands,
                                                              bool use_bc_segments, double bc, double diameter,
                                                              double mass);

/// The engine's input record of the run.
BallisticInputs build_ballistic_inputs(const TrajectoryConfig& config, double twist);

/// The station conditions of the run, with which of its values were given.
StationConditions trajectory_station(const TrajectoryConfig& config);

/// The solver's downrange wind: the bands sorted by end distance with their
/// wind vectors, absent without bands. Writes the note and warning the bands
/// call for; refuses bands together with altitude wind shear.
Result<std::optional<WindSegmentState>, AppError> plan_wind_segments(const TrajectoryConfig& config,
                                                                    Diagnostics& diagnostics);

}  // namespace marvane
