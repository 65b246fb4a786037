/*
 * Solves the launch angle that zeroes the trajectory at a given distance, optionally under
 * separate zero-day conditions. trajectory_auto_zero_step builds the shot's config, and
 * apply_auto_zero converts the zero distance and asks the engine for the angle, which is stored
 * back in degrees. auto_zero_conditions and auto_zero_inputs take each zero-day value when it is
 * given, converting imperial input to metric. Otherwise they use the config's value unconverted.
 * Log text from the solve is appended to the caller's messages.
 */
#include "app/trajectory_auto_zero.hpp"

#include <sstream>

#include "engine/zero_search.hpp"

namespace marvane {
namespace {

// Wind direction goes to the engine in radians, and the solved angle comes back in radians and is
// stored in degrees.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

double fahrenheit_to_celsius(double f) { return (f - 32.0) * 5.0 / 9.0; }

}  // namespace

StationConditions auto_zero_conditions(const TrajectoryConfig& config, const ZeroDayOptions& zero_day) {
  const bool imperial = config.units == UnitSystem::Imperial;
  StationConditions conditions;
  // Zero-day values arrive in the run's unit system and are converted; for example, imperial 59 °F
  // becomes 15 °C, 29.92 inHg × 33.8639 is about 1013.2 hPa, and 1000 ft × 0.3048 is 304.8 m.
  conditions.temperature = zero_day.temperature
                               ? (imperial ? fahrenheit_to_celsius(*zero_day.temperature) : *zero_day.temperature)
                               : config.temperature;
  conditions.pressure = zero_day.pressure ? (imperial ? *zero_day.pressure * 33.8639 : *zero_day.pressure)
                                          : config.pressure;
  // Humidity is taken as given in either unit system.
  conditions.humidity = zero_day.humidity ? *zero_day.humidity : config.humidity;
  conditions.altitude = zero_day.altitude ? (imperial ? *zero_day.altitude * 0.3048 : *zero_day.altitude)
                                          : config.altitude;
  return conditions;
}

BallisticInputs auto_zero_inputs(const TrajectoryConfig& config, const ZeroDayOptions& zero_day) {
  const bool imperial = config.units == UnitSystem::Imperial;
  const StationConditions conditions = auto_zero_conditions(config, zero_day);

  BallisticInputs in;
  in.bc_value = config.bc;
  in.bullet_mass = config.mass;
  // An imperial zero-day velocity is scaled by 0.3048, so 2700 becomes 822.96; without one, the
  // config's velocity is used.
  in.muzzle_velocity = zero_day.velocity ? (imperial ? *zero_day.velocity * 0.3048 : *zero_day.velocity)
                                         : config.velocity;
  in.bullet_diameter = config.diameter;
  in.bullet_length = config.bullet_length;
  in.sight_height = config.sight_height;
  in.bore_height = config.bore_height;
  in.ground_threshold = 0.0;
  in.altitude = conditions.altitude;
  in.temperature = conditions.temperature;
  in.pressure = conditions.pressure;
  if (zero_day.powder_temp) {
    in.powder_temp = imperial ? fahrenheit_to_celsius(*zero_day.powder_temp) : *zero_day.powder_temp;
  }
  // A zero-day velocity is the velocity itself; only without one does the
  // powder curve decide it from the zero-day powder temperature.
  if (!zero_day.velocity) in.powder_temp_curve = config.powder_temp_curve;
  in.bc_segments = config.bc_segments;
  // Segments are used either when asked for or whenever the config holds segments.
  in.use_bc_segments = config.use_bc_segments || config.bc_segments.has_value();
  in.drag_model = config.drag_model == DragModelArg::G7 ? DragModel::G7 : DragModel::G1;
  return in;
}

Result<Unit, AppError> apply_auto_zero(TrajectoryConfig& config, double zero_distance,
                                       const ZeroDayOptions& zero_day, std::ostream& log) {
  // The notice is logged only when a zero-day velocity or atmosphere value is given; a zero-day
  // powder temperature alone logs nothing.
  if (zero_day.velocity || zero_day.temperature || zero_day.pressure || zero_day.humidity ||
      zero_day.altitude) {
    log << "Solving zero angle under supplied zero-day conditions (velocity/atmosphere may differ from "
           "the shot-day trajectory).\n";
  }
  const BallisticInputs inputs = auto_zero_inputs(config, zero_day);
  // The conditions are derived again here for the engine call, from the same arguments, so they
  // match those already folded into inputs.
  const StationConditions conditions = auto_zero_conditions(config, zero_day);
  const double target_distance =
      config.units == UnitSystem::Imperial ? zero_distance * 0.9144 : zero_distance;
  // The line of sight's height above the ground the bore height is counted from.
  const double target_height = config.bore_height + config.sight_height;

  // Wind speed passes as stored in the config, and its direction is converted from degrees to
  // radians.
  auto angle = cli_api::calculate_zero_angle_with_conditions(inputs, conditions, target_distance, target_height,
                                                             config.wind_speed, config.wind_direction * kDegToRad);
  if (!angle.ok()) return make_err(AppError::engine(angle.error()));
  // config.angle is overwritten only on success; on failure the config keeps its angle and the
  // engine error is wrapped as an AppError.
  config.angle = angle.value() * kRadToDeg;
  return Unit{};
}

ZeroDayOptions zero_day_options(const TrajectoryArgs& args) {
  ZeroDayOptions zero_day;
  zero_day.velocity = args.zero_velocity;
  zero_day.temperature = args.zero_temperature;
  zero_day.pressure = args.zero_pressure;
  zero_day.humidity = args.zero_humidity;
  zero_day.altitude = args.zero_altitude;
  zero_day.powder_temp = args.zero_powder_temp;
  return zero_day;
}

Result<double, AppError> trajectory_auto_zero_step(const TrajectoryMerge& merged,
                                                   const TrajectoryEngineValues& engine,
                                                   const BcCorrectionOutcome& outcome,
                                                   const TrajectoryArgs& args, std::string& messages) {
  // Without a zero distance, no solve runs and the user's angle is returned unchanged.
  if (!merged.zero_distance) return args.angle;
  // The shot exactly as the run will see it, wind bands aside (the zero
  // uses the scalar wind).
  TrajectoryConfig shot = make_trajectory_config(merged, engine, outcome, args.angle, {}, args);
  std::ostringstream log;
  auto zeroed = apply_auto_zero(shot, *merged.zero_distance, zero_day_options(args), log);
  // The log is appended before the error check, so the zero-day notice reaches messages even when
  // the solve fails.
  messages += log.str();
  if (!zeroed.ok()) return make_err(std::move(zeroed).error());
  return shot.angle;
}

}  // namespace marvane
