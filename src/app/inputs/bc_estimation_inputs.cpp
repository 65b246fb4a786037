/*
 * Turns the estimate-BC command line into a validated request in SI units.
 * gather_bc_estimation_inputs reads drop pairs (from --data or the four legacy options) and
 * velocity pairs, and refuses a request with neither. It then converts both from the run's units
 * to metres and m/s, parses the drag model choice and builds the shot through bc_fit_shot. Last,
 * and only without a zero range, it checks whether the drops look like a zeroed dope card and
 * warns if so.
 */
#include "app/inputs/bc_estimation_inputs.hpp"

#include <cmath>

#include "app/inputs/shot_check.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/display_units.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {
namespace {

// Drops this near zero mark the zero of a dope card; with another this far
// below the line beside it, the data are not plain bore drops.
constexpr double kZeroDropM = 0.05;
// Both thresholds are in metres because the drops are compared after conversion: 0.05 m is about 2
// in and 0.25 m about 10 in.
constexpr double kLargeDropM = 0.25;
// Defaults for an absent sight height and atmosphere: 5 cm, plus the standard sea-level 15 °C and
// 1013.25 hPa.
constexpr double kDefaultSightHeightM = 0.05;
constexpr double kDefaultTemperatureC = 15.0;
constexpr double kDefaultPressureHpa = 1013.25;

// The legacy two-point drops, when all four options are given.
Result<std::vector<DataPair>, std::string> legacy_drop_pairs(const commands::EstimateBC& command) {
  // If any of the four is missing, the result is an empty list rather than an error. The caller
  // reports missing data only when velocities are absent too.
  if (!command.distance1 || !command.drop1 || !command.distance2 || !command.drop2) return std::vector<DataPair>{};
  const std::pair<const char*, double> values[] = {{"--distance1", *command.distance1},
                                                    {"--drop1", *command.drop1},
                                                    {"--distance2", *command.distance2},
                                                    {"--drop2", *command.drop2}};
  for (const auto& [option, value] : values) {
    // Each value is checked separately, so the error names the option that holds the non-finite
    // number.
    if (!std::isfinite(value)) {
      return make_err("Invalid " + std::string(option) + " '" + format_number(value) +
                      "': data values must be finite numbers.");
    }
  }
  return std::vector<DataPair>{{*command.distance1, *command.drop1}, {*command.distance2, *command.drop2}};
}

// Takes the list by value and scales it in place; e.g. 100 yd and 2.5 in with imperial factors
// become 91.44 m and 0.0635 m.
std::vector<DataPair> converted(std::vector<DataPair> pairs, double distance_factor, double value_factor) {
  for (DataPair& pair : pairs) {
    pair.first *= distance_factor;
    pair.second *= value_factor;
  }
  return pairs;
}

Result<std::vector<DataPair>, AppError> read_pairs(const std::optional<std::string>& text) {
  // An absent option gives an empty list, not an error; parse failures become app errors.
  if (!text) return std::vector<DataPair>{};
  return parse_data_pairs(*text).map_error(AppError::message);
}

}  // namespace

Result<std::vector<DragModel>, std::string> parse_bc_fit_models(std::string_view text) {
  // Surrounding whitespace and letter case are ignored, so " G7 " selects G7; the error message
  // echoes the lowered word.
  const std::string word = ascii_lower(trim_unicode(text));
  if (word == "g1") return std::vector<DragModel>{DragModel::G1};
  if (word == "g7") return std::vector<DragModel>{DragModel::G7};
  if (word == "both" || word == "all" || word == "g1g7" || word == "g1,g7") {
    return std::vector<DragModel>{DragModel::G1, DragModel::G7};
  }
  return make_err("Unknown --drag-model '" + word + "'; use g1, g7, or both.");
}

Result<BcFitShot, Stop> bc_fit_shot(const commands::EstimateBC& command, UnitSystem units) {
  // All checks run before any conversion, so an invalid value stops the command before anything is
  // built.
  MARVANE_TRY(check_shot({{"--velocity", command.velocity, ShotRule::MuzzleVelocity},
                          {"--mass", command.mass, ShotRule::Positive},
                          {"--diameter", command.diameter, ShotRule::Positive},
                          {"--zero-range", command.zero_range, ShotRule::Finite},
                          {"--sight-height", command.sight_height, ShotRule::Finite},
                          {"--temperature", command.temperature, ShotRule::Finite},
                          {"--pressure", command.pressure, ShotRule::Finite},
                          {"--humidity", command.humidity, ShotRule::Finite},
                          {"--altitude", command.altitude, ShotRule::Finite}}));

  const UnitConverter convert(units);
  BcFitShot shot;
  shot.velocity = convert.velocity_ms(command.velocity);
  shot.mass = convert.mass_kg(command.mass);
  shot.diameter = convert.length_m(command.diameter);
  if (command.zero_range) shot.zero_range = convert.distance_m(*command.zero_range);
  if (command.sight_height) {
    // Sight height has its own units, inches or millimetres, whatever the run's length unit: 1.5
    // in becomes 0.0381 m, and 38 mm becomes 0.038 m.
    shot.sight_height = convert.imperial() ? *command.sight_height * units::kMetresPerInch
                                           : *command.sight_height / units::kMillimetresPerMetre;
  } else {
    shot.sight_height = kDefaultSightHeightM;
  }
  shot.station.temperature = command.temperature ? convert.temperature_c(*command.temperature) : kDefaultTemperatureC;
  shot.station.pressure = command.pressure ? convert.pressure_hpa(*command.pressure) : kDefaultPressureHpa;
  // Humidity is passed through without conversion.
  shot.station.humidity = command.humidity;
  shot.station.altitude = convert.height_m(command.altitude);
  // These flags record whether the defaults above stood in for the temperature and pressure.
  shot.station.temperature_given = command.temperature.has_value();
  shot.station.pressure_given = command.pressure.has_value();
  return shot;
}

void warn_if_drops_look_zeroed(const std::vector<DataPair>& drops, UnitSystem units, Diagnostics& diagnostics) {
  bool near_zero = false;
  bool large = false;
  for (const DataPair& pair : drops) {
    near_zero = near_zero || std::abs(pair.second) < kZeroDropM;
    large = large || std::abs(pair.second) > kLargeDropM;
  }
  // Warns only when there is both a near-zero point and a large drop. For example, 0.01 m at 91 m
  // together with 0.6 m at 457 m warns, while drops that are all above 0.05 m do not.
  if (!near_zero || !large) return;
  const DataPair zero = *nearest_zero_drop_point(drops);
  const DisplayUnits display{units};
  // The distance goes back to the run's units for the message, rounded to a whole number.
  const std::string where = format_fixed(display.distance(zero.first), 0);
  const std::string unit = display.distance_unit();
  diagnostics.line("Warning: your drop data looks zeroed near " + where + " " + unit +
                   " (a point has ~0 drop), but --zero-range was not given.");
  diagnostics.line("         Dope-card drops are below line of sight; pass --zero-range " + where +
                   " for an accurate BC. Without it, drop is treated as bore-referenced (flat fire).");
}

Result<BcEstimationRequest, Stop> gather_bc_estimation_inputs(const commands::EstimateBC& command,
                                                              UnitSystem units, Diagnostics& diagnostics) {
  BcEstimationRequest request;
  // --data wins; the legacy options count only all four together.
  if (command.data) {
    // When --data is given, the legacy options are ignored even if all four are present.
    MARVANE_TRY_ASSIGN(request.drops, read_pairs(command.data));
  } else {
    MARVANE_TRY_ASSIGN(request.drops, legacy_drop_pairs(command).map_error(AppError::message));
  }
  MARVANE_TRY_ASSIGN(request.velocities, read_pairs(command.velocity_data));
  // Fails only when both lists are empty; either one alone is enough.
  if (request.drops.empty() && request.velocities.empty()) {
    return make_err(AppError::message(
        "No data provided. Supply drop data (--data \"d,drop;...\" or --distance1/--drop1/--distance2/--drop2) "
        "and/or velocity data (--velocity-data \"d,vel;...\")."));
  }

  const bool imperial = units == UnitSystem::Imperial;
  const double distance_factor = imperial ? units::kMetresPerYard : 1.0;
  // Imperial drops are in yards and inches, and velocities in yards and ft/s. Metric data is
  // already in metres and m/s, so its factors are 1.
  request.drops = converted(std::move(request.drops), distance_factor, imperial ? units::kMetresPerInch : 1.0);
  request.velocities =
      converted(std::move(request.velocities), distance_factor, imperial ? units::kMetresPerFoot : 1.0);

  MARVANE_TRY_ASSIGN(request.models, parse_bc_fit_models(command.drag_model).map_error(AppError::message));
  MARVANE_TRY_ASSIGN(request.shot, bc_fit_shot(command, units));

  // Runs on the converted drops in metres, which is why the thresholds are metric.
  if (!request.shot.zero_range) warn_if_drops_look_zeroed(request.drops, units, diagnostics);
  return request;
}

}  // namespace marvane
