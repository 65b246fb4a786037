/*
 * Solves the trajectory command's automatic zero. zero_day_options copies the zero-day flags from
 * the command line. auto_zero_conditions and auto_zero_inputs lay each given zero-day value,
 * converted from the run's units, over the configuration, which already holds engine units.
 * apply_auto_zero passes both to the engine's zero solver and writes the resulting angle back into
 * the configuration, so the configuration must be complete (final BC, bands, sight and bore
 * height, wind) before it runs.
 */
#include "app/inputs/auto_zero.hpp"

#include "app/inputs/model_choice.hpp"
#include "app/inputs/unit_converter.hpp"
#include "common/units.hpp"
#include "engine/zero_search.hpp"

namespace marvane {

ZeroDayOptions zero_day_options(const commands::Trajectory& args) {
  ZeroDayOptions zero_day;
  zero_day.velocity = args.zero_velocity;
  zero_day.temperature = args.zero_temperature;
  zero_day.pressure = args.zero_pressure;
  zero_day.humidity = args.zero_humidity;
  zero_day.altitude = args.zero_altitude;
  zero_day.powder_temp = args.zero_powder_temp;
  return zero_day;
}

StationConditions auto_zero_conditions(const TrajectoryConfig& config, const ZeroDayOptions& zero_day) {
  const UnitConverter convert(config.units);
  StationConditions conditions;
  // Only zero-day values need converting, because config fields are already in °C, hPa and m: a
  // zero-day 50 °F becomes 10 °C, while an absent option takes the config value as it is.
  conditions.temperature = zero_day.temperature ? convert.temperature_c(*zero_day.temperature) : config.temperature;
  conditions.pressure = zero_day.pressure ? convert.pressure_hpa(*zero_day.pressure) : config.pressure;
  conditions.humidity = zero_day.humidity ? *zero_day.humidity : config.humidity;
  conditions.altitude = zero_day.altitude ? convert.height_m(*zero_day.altitude) : config.altitude;
  // A value counts as given if either the zero-day option or the shot's own setting supplied it.
  conditions.temperature_given = zero_day.temperature || config.temperature_given;
  conditions.pressure_given = zero_day.pressure || config.pressure_given;
  return conditions;
}

BallisticInputs auto_zero_inputs(const TrajectoryConfig& config, const ZeroDayOptions& zero_day) {
  const UnitConverter convert(config.units);
  const StationConditions conditions = auto_zero_conditions(config, zero_day);

  BallisticInputs in;
  in.bc_value = config.bc;
  in.bullet_mass = config.mass;
  in.muzzle_velocity = zero_day.velocity ? convert.velocity_ms(*zero_day.velocity) : config.velocity;
  in.bullet_diameter = config.diameter;
  in.bullet_length = config.bullet_length;
  in.sight_height = config.sight_height;
  in.bore_height = config.bore_height;
  in.ground_threshold = 0.0;
  in.altitude = conditions.altitude;
  in.temperature = conditions.temperature;
  in.pressure = conditions.pressure;
  if (zero_day.powder_temp) in.powder_temp = convert.temperature_c(*zero_day.powder_temp);
  // A zero-day velocity is the velocity itself; only without one does the
  // powder curve decide it from the zero-day powder temperature.
  if (!zero_day.velocity) in.powder_temp_curve = config.powder_temp_curve;
  in.bc_segments = config.bc_segments;
  // Bands are also switched on when the config carries them, even if the flag itself was not set.
  in.use_bc_segments = config.use_bc_segments || config.bc_segments.has_value();
  in.drag_model = engine_drag_model(config.drag_model);
  return in;
}

Result<Unit, AppError> apply_auto_zero(TrajectoryConfig& config, double zero_distance,
                                       const ZeroDayOptions& zero_day, Diagnostics& diagnostics) {
  // Only velocity and atmosphere options count here, so a zero-day powder temperature on its own
  // prints no notice.
  if (zero_day.velocity || zero_day.temperature || zero_day.pressure || zero_day.humidity ||
      zero_day.altitude) {
    diagnostics.line(
        "Solving zero angle under supplied zero-day conditions (velocity/atmosphere may differ from the "
        "shot-day trajectory).");
  }
  const BallisticInputs inputs = auto_zero_inputs(config, zero_day);
  const StationConditions conditions = auto_zero_conditions(config, zero_day);
  const double target_distance = UnitConverter(config.units).distance_m(zero_distance);
  // The line of sight's height above the ground the bore height is counted from.
  const double target_height = config.bore_height + config.sight_height;

  // The wind direction goes to the engine in radians (90° becomes about 1.5708). An engine failure
  // returns early through the macro, leaving config.angle unchanged.
  MARVANE_TRY_ASSIGN(const double angle,
                     cli_api::calculate_zero_angle_with_conditions(inputs, conditions, target_distance, target_height,
                                                                   config.wind_speed,
                                                                   config.wind_direction * units::kRadiansPerDegree)
                         .map_error(AppError::engine));
  // The solver's radian result is stored in degrees, e.g. 0.001 rad becomes about 0.0573°.
  config.angle = angle * units::kDegreesPerRadian;
  return Unit{};
}

}  // namespace marvane
