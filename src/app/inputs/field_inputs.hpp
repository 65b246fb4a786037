#pragma once

// The shot of the field commands (mpbr, come-ups, wind-card, range-table):
// each value from its flag, else from the saved profile named by --profile
// (converted from the profile's own unit system), else a default where the
// value has one; then the whole shot in engine units.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/shot_inputs.hpp"
#include "app/stop.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The shot options the field commands share, as typed (run's units).
struct FieldShotOptions {
  std::optional<std::string> profile;
  std::optional<double> velocity;      // fps / m/s
  std::optional<double> bc;
  std::optional<double> mass;          // grains / grams
  std::optional<double> diameter;      // inches / mm
  DragModelArg drag_model = DragModelArg::G1;
  std::optional<double> sight_height;  // inches / mm
  std::optional<double> temperature;   // °F / °C
  std::optional<double> pressure;      // inHg / hPa
  double humidity = 50.0;              // percent
  double altitude = 0.0;               // feet / metres
};

/// The shared options of one field command's record (every field command
/// names them alike).
template <typename Command>
FieldShotOptions field_shot_options(const Command& command) {
  FieldShotOptions o;
  o.profile = command.profile;
  o.velocity = command.velocity;
  o.bc = command.bc;
  o.mass = command.mass;
  o.diameter = command.diameter;
  o.drag_model = command.drag_model;
  o.sight_height = command.sight_height;
  o.temperature = command.temperature;
  o.pressure = command.pressure;
  o.humidity = command.humidity;
  o.altitude = command.altitude;
  return o;
}

/// The gathered shot in the run's units, each shot value with its source,
/// before it is checked and converted.
struct FieldShotValues {
  UnitSystem units = UnitSystem::Imperial;
  DragModelArg drag_model = DragModelArg::G1;
  Sourced<double> velocity = by_default(0.0);      // fps / m/s
  Sourced<double> bc = by_default(0.0);
  Sourced<double> mass = by_default(0.0);          // grains / grams
  Sourced<double> diameter = by_default(0.0);      // inches / mm
  Sourced<double> sight_height = by_default(0.0);  // inches / mm
  double temperature = 0.0;  // °F / °C, resolved and range-checked
  double pressure = 0.0;     // inHg / hPa, resolved and range-checked
  bool temperature_given = false;  // typed, not the default
  bool pressure_given = false;     // typed, not the default
  double humidity = 0.0;     // percent, as typed
  double altitude = 0.0;     // feet / metres, as typed
};

/// The shot in engine units (m/s, kg, m, °C, hPa, percent, m).
struct FieldShot {
  UnitSystem units = UnitSystem::Imperial;
  DragModelArg drag_model = DragModelArg::G1;
  double velocity = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  double sight_height = 0.0;
  StationConditions station;
};

/// Gathers the shot in the run's units, in this order: temperature and
/// pressure (defaults, ranges; the converter's message as the error
/// value), the saved profile ("Error: …" and status 1 when it cannot be
/// loaded), velocity, BC, mass and diameter ("Error: --velocity is required
/// (or use --profile)" and the like for the first one missing), sight height
/// (2 in / 50 mm by default) and the drag model (the profile's only when
/// --velocity is not given). The values themselves are checked by
/// checked_field_shot.
Result<FieldShotValues, Stop> gather_field_shot_values(const FieldShotOptions& options,
                                                       const CommandContext& context);

/// The gathered shot checked (velocity, BC, mass and diameter above 0, the
/// velocity at most 6000, sight height, humidity and altitude finite), then
/// the command's own values, in that order; then converted to engine units.
/// The first refused value stops the run (shot_check.hpp).
Result<FieldShot, Stop> checked_field_shot(const FieldShotValues& values, const std::vector<ShotValue>& own_values);

/// The gathered shot in engine units, unchecked.
FieldShot field_shot_in_engine_units(const FieldShotValues& values);

/// The wind speeds of `--wind-speeds`: the text split at every comma, each
/// piece trimmed and read as a number, pieces that are no number skipped.
/// Empty when no number is left.
std::vector<double> parse_wind_speeds(std::string_view text);

}  // namespace marvane
