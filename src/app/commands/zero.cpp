#include "app/commands/zero.hpp"

#include "app/commands/handlers.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/inputs/unit_converter.hpp"
#include "app/report/json.hpp"
#include "app/report/pdf_refusal.hpp"
#include "app/report/streams.hpp"
#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

namespace marvane {
namespace {

// How far below the sight line the path may lie and still count as on it.
constexpr double kPointBlankTolerance = 0.05;  // m
// The verification solve flies this many target distances.
constexpr double kVerifyRangeFactor = 3.0;
constexpr double kTimeStep = 0.001;  // s

// The sight height when no option gives one: 2 in or 50 mm.
double default_sight_height(UnitSystem units) { return units == UnitSystem::Imperial ? 2.0 : 50.0; }

}  // namespace

Result<ZeroShot, Stop> zero_shot(const commands::Zero& command, UnitSystem units) {
  const UnitConverter convert(units);
  MARVANE_TRY_ASSIGN(const double temperature,
                     convert.resolve_temperature(command.temperature).map_error(AppError::message));
  MARVANE_TRY_ASSIGN(const double pressure, convert.resolve_pressure(command.pressure).map_error(AppError::message));
  MARVANE_TRY(check_shot({{"--velocity", command.velocity, ShotRule::MuzzleVelocity},
                          {"--bc", command.bc, ShotRule::Positive},
                          {"--mass", command.mass, ShotRule::Positive},
                          {"--diameter", command.diameter, ShotRule::Positive},
                          // A zero is found ahead of the muzzle.
                          {"--target-distance", command.target_distance, ShotRule::Positive},
                          {"--target-height", command.target_height, ShotRule::Finite},
                          {"--sight-height", command.sight_height, ShotRule::Finite},
                          {"--altitude", command.altitude, ShotRule::Finite}}));

  ZeroShot shot;
  shot.target_distance = convert.distance_m(command.target_distance);
  // The target height is a distance (yards or metres), not a sight height.
  shot.target_height = convert.distance_m(command.target_height);
  shot.sight_height = convert.length_m(command.sight_height.value_or(default_sight_height(units)));

  BallisticInputs& in = shot.inputs;
  in.bc_value = command.bc;
  in.bullet_mass = convert.mass_kg(command.mass);
  in.muzzle_velocity = convert.velocity_ms(command.velocity);
  in.bullet_diameter = convert.length_m(command.diameter);
  in.sight_height = shot.sight_height;
  in.altitude = convert.height_m(command.altitude);
  in.temperature = convert.temperature_c(temperature);
  in.pressure = convert.pressure_hpa(pressure);
  shot.station = StationConditions{in.temperature, in.pressure, command.humidity, in.altitude};
  shot.station.temperature_given = command.temperature.has_value();
  shot.station.pressure_given = command.pressure.has_value();
  return shot;
}

double point_blank_distance(const std::vector<TrajectoryPoint>& points, double max_range, const ZeroSightLine& line) {
  bool risen = false;
  for (const TrajectoryPoint& point : points) {
    const double lowest = line.height_at(point.position.x) - kPointBlankTolerance;
    if (!risen) {
      // A sight higher than the tolerance puts the muzzle below the band:
      // the scan waits for the path to rise into it.
      risen = point.position.y >= lowest;
      continue;
    }
    if (point.position.y < lowest) return point.position.x;
  }
  return risen ? max_range : 0.0;
}

Result<ZeroReport, AppError> solve_zero(const ZeroShot& shot) {
  // The search aims at the sight line's height at the target, counted from
  // the bore.
  MARVANE_TRY_ASSIGN(const double angle,
                     cli_api::calculate_zero_angle_with_conditions(shot.inputs, shot.station, shot.target_distance,
                                                                   shot.target_height + shot.sight_height, 0.0, 0.0)
                         .map_error(AppError::engine));

  BallisticInputs zeroed = shot.inputs;
  zeroed.muzzle_angle = angle;
  TrajectorySolver solver(std::move(zeroed), 0.0, 0.0, shot.station);
  solver.max_range = kVerifyRangeFactor * shot.target_distance;
  solver.time_step = kTimeStep;
  MARVANE_TRY_ASSIGN(const TrajectoryResult path, solver.solve().map_error(AppError::engine));

  ZeroReport report;
  report.target_distance = shot.target_distance;
  report.target_height = shot.target_height;
  report.sight_height = shot.sight_height;
  report.angle_degrees = angle * units::kDegreesPerRadian;
  report.angle_moa = report.angle_degrees * units::kMoaPerDegree;
  report.angle_mrad = angle * units::kMilPerRadian;
  report.sight_adjustment_moa =
      report.angle_moa + (shot.sight_height - shot.target_height) / shot.target_distance * units::kZeroMoaPerRadian;
  report.max_ordinate = path.max_height;
  report.point_blank_range = point_blank_distance(
      path.points, path.max_range, ZeroSightLine{shot.sight_height, shot.target_distance, shot.target_height});
  return report;
}

Outcome run(const commands::Zero& command, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const ZeroShot shot, zero_shot(command, context.units));
  // Every format, PDF included, reports the search's and the solve's errors.
  MARVANE_TRY_ASSIGN(const ZeroReport report, solve_zero(shot));
  switch (command.output) {
    case OutputFormat::Table:
      out_write(format_zero_table(report, context.units));
      break;
    case OutputFormat::Json:
      MARVANE_TRY(print_json(zero_json(report)));
      break;
    case OutputFormat::Csv:
      out_write(format_zero_csv(report));
      break;
    case OutputFormat::Pdf:
      return make_err(refuse_pdf_output(context.diagnostics, "zero calculation"));
  }
  return Unit{};
}

}  // namespace marvane
