#pragma once

// The inputs of estimate-bc: the shot in engine units, the measured drops
// and velocities, and the drag models to fit, gathered from the command
// line. Warns when bore-referenced drops look like a zeroed dope card.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics.hpp"
#include "app/inputs/data_pairs.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The bullet, sight and air the measurements were taken with (engine units).
struct BcFitShot {
  double velocity = 0.0;             // m/s
  double mass = 0.0;                 // kg
  double diameter = 0.0;             // m
  double sight_height = 0.05;        // m
  std::optional<double> zero_range;  // m; absent: drops are bore-referenced
  StationConditions station;         // °C, hPa, percent, m
};

/// Everything the fits need.
struct BcEstimationRequest {
  BcFitShot shot;
  std::vector<DataPair> drops;       // (m, m below the reference line, positive down)
  std::vector<DataPair> velocities;  // (m, m/s)
  std::vector<DragModel> models;     // in fit order
};

/// The drag models named by a --drag-model text (trimmed, any case): "g1",
/// "g7", or G1 then G7 for "both", "all", "g1g7" and "g1,g7".
Result<std::vector<DragModel>, std::string> parse_bc_fit_models(std::string_view text);

/// The shot converted from the run's units: fps or m/s, grains or grams,
/// inches or mm, yards or metres, °F or °C, inHg or hPa, feet or metres.
/// Sight height 0.05 m, 15 °C and 1013.25 hPa when not given. The values
/// are first checked like every shot the engine flies (a velocity above 0,
/// a positive mass and diameter, finite air, zero range and sight height);
/// the air is not held to plausible ranges: the data may have been taken
/// anywhere.
Result<BcFitShot, Stop> bc_fit_shot(const commands::EstimateBC& command, UnitSystem units);

/// Reads the data texts (or the four legacy drop options), the drag models
/// and the shot. Errors in the order drop data, velocity data, no data, drag
/// model, then the shot's values. Without --zero-range, warns when a drop near zero beside a large
/// one suggests the drops are below a zeroed line of sight.
Result<BcEstimationRequest, Stop> gather_bc_estimation_inputs(const commands::EstimateBC& command,
                                                              UnitSystem units, Diagnostics& diagnostics);

/// The warning about drops that look zeroed (drops in metres), when some
/// drop is within 0.05 m of zero and another beyond 0.25 m.
void warn_if_drops_look_zeroed(const std::vector<DataPair>& drops, UnitSystem units, Diagnostics& diagnostics);

}  // namespace marvane
