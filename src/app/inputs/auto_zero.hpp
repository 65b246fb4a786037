#pragma once

// The trajectory command's automatic zero: the launch angle that puts the
// path on the line of sight at the zero distance, solved under the zero-day
// conditions (which may differ from the shot's).

#include <optional>

#include "app/app_error.hpp"
#include "app/diagnostics.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The zero-day options, each absent unless given; run's units (fps or m/s,
/// °F or °C, inHg or hPa, percent, ft or m).
struct ZeroDayOptions {
  std::optional<double> velocity;
  std::optional<double> temperature;
  std::optional<double> pressure;
  std::optional<double> humidity;
  std::optional<double> altitude;
  std::optional<double> powder_temp;
};

/// The zero-day options of the trajectory command line.
ZeroDayOptions zero_day_options(const commands::Trajectory& args);

/// The engine inputs of the zero shot: the configuration's bullet, sight,
/// bands and drag model under the zero-day conditions, everything else at
/// the engine defaults (launch angle 0, no optional physics).
BallisticInputs auto_zero_inputs(const TrajectoryConfig& config, const ZeroDayOptions& zero_day);

/// The zero-day station conditions (°C, hPa, percent, m): each zero-day
/// option when given, else the shot's value.
StationConditions auto_zero_conditions(const TrajectoryConfig& config, const ZeroDayOptions& zero_day);

/// Solves the launch angle that puts the path on the line of sight at the
/// zero distance (yards or metres) under the zero-day conditions and stores
/// it in degrees in config.angle. `config` must hold the shot in engine
/// units as the run will use it (final BC and bands, bullet length, sight
/// and bore height, atmosphere, wind). A failed zero returns the engine's
/// error and leaves the angle alone.
Result<Unit, AppError> apply_auto_zero(TrajectoryConfig& config, double zero_distance,
                                       const ZeroDayOptions& zero_day, Diagnostics& diagnostics);

}  // namespace marvane
