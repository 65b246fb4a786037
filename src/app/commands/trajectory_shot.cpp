/*
 * Turns the trajectory configuration into what the engine solver takes. The twist is the given one
 * or the engine's default, and callers pass it into build_ballistic_inputs. That function copies
 * the configuration into BallisticInputs, converting degrees to radians and adding the bullet's
 * size in inches and grains. The station air carries which values were typed, and
 * plan_wind_segments checks, announces and sorts the downrange wind bands before they reach the
 * solver.
 */
#include "app/commands/trajectory_shot.hpp"

#include <cmath>
#include <limits>

#include "app/inputs/model_choice.hpp"
#include "app/inputs/trajectory_inputs.hpp"
#include "app/report/console.hpp"
#include "app/report/display_units.hpp"
#include "common/units.hpp"
#include "engine/bc_estimation.hpp"
#include "engine/stability.hpp"

namespace marvane {
namespace {

// Stable insertion sort by end distance; an unordered comparison (NaN)
// counts as equal and leaves the order as given.
void sort_by_until_distance(std::vector<WindSegment>& segments) {
  for (std::size_t i = 1; i < segments.size(); ++i) {
    WindSegment current = segments[i];
    std::size_t j = i;
    // The shift happens only while the earlier end is strictly greater, so ends 300, 100, 200
    // become 100, 200, 300 and equal ends keep their given order.
    while (j > 0 && segments[j - 1].until_distance > current.until_distance) {
      segments[j] = segments[j - 1];
      --j;
    }
    segments[j] = current;
  }
}

}  // namespace

double trajectory_twist(const TrajectoryConfig& config) {
  if (config.twist_rate) return *config.twist_rate;
  return stability::default_twist_inches(config.diameter, config.mass, config.velocity);
}

std::optional<std::vector<BcSegment>> bc_segments_or_estimate(std::optional<std::vector<BcSegment>> bands,
                                                              bool use_bc_segments, double bc, double diameter,
                                                              double mass) {
  // Given bands are returned even when use_bc_segments is false; the switch only decides whether
  // bands are estimated.
  if (bands) return bands;
  if (!use_bc_segments) return std::nullopt;
  // The estimator takes inches and grains, so the metres and kilograms are divided by their
  // per-unit factors.
  return BCSegmentEstimator::estimate_bc_segments("", bc, diameter / units::kMetresPerInch, mass / units::kKgPerGrain);
}

StationConditions trajectory_station(const TrajectoryConfig& config) {
  StationConditions station{config.temperature, config.pressure, config.humidity, config.altitude};
  // The brace list sets only the four values; the given flags are copied after it.
  station.temperature_given = config.temperature_given;
  station.pressure_given = config.pressure_given;
  return station;
}

BallisticInputs build_ballistic_inputs(const TrajectoryConfig& config, double twist) {
  BallisticInputs in;
  in.latitude = config.latitude;
  // A configured shear model is used only when wind shear is enabled; otherwise the model is None.
  in.wind_shear_model = config.enable_wind_shear ? engine_wind_shear_model(config.wind_shear_model)
                                                 : WindShearModel::None;
  fill_powder_model(config, in);
  in.bc_segments =
      bc_segments_or_estimate(config.bc_segments, config.use_bc_segments, config.bc, config.diameter, config.mass);

  in.bc_value = config.bc;
  in.bullet_mass = config.mass;
  in.muzzle_velocity = config.velocity;
  in.bullet_diameter = config.diameter;
  in.bullet_length = config.bullet_length;
  in.muzzle_angle = config.angle * units::kRadiansPerDegree;
  // Without a shot direction the engine gets 0 rad.
  in.shot_direction = config.shot_direction ? *config.shot_direction * units::kRadiansPerDegree : 0.0;
  in.shooting_angle = config.shooting_angle * units::kRadiansPerDegree;
  in.sight_height = config.sight_height;
  in.bore_height = config.bore_height;
  in.altitude = config.altitude;
  in.temperature = config.temperature;
  in.pressure = config.pressure;
  in.sample_interval = config.sample_interval;
  // With ground impact ignored, the threshold is minus infinity, so no finite height lies below
  // it; otherwise the threshold is 0.
  in.ground_threshold = config.ignore_ground_impact ? -std::numeric_limits<double>::infinity() : 0.0;
  in.twist_rate = twist;
  // The diameter and mass are also stored in inches and grains beside their SI values.
  in.bullet_diameter_inches = config.diameter / units::kMetresPerInch;
  in.bullet_mass_grains = config.mass / units::kKgPerGrain;

  in.twist_right = config.twist_right;
  in.use_rk4 = config.use_rk4;
  in.use_adaptive = config.use_adaptive;
  in.enable_magnus = config.enable_magnus;
  in.enable_coriolis = config.enable_coriolis;
  in.enable_spin_drift = config.enable_spin_drift;
  in.enable_wind_shear = config.enable_wind_shear;
  in.sample_trajectory = config.sample_trajectory;
  in.enable_pitch_damping = config.enable_pitch_damping;
  in.enable_precession = config.enable_precession;
  in.enable_aerodynamic_jump = config.enable_aerodynamic_jump;
  in.use_cluster_bc = config.use_cluster_bc;
  in.drag_model = engine_drag_model(config.drag_model);
  return in;
}

Result<std::optional<WindSegmentState>, AppError> plan_wind_segments(const TrajectoryConfig& config,
                                                                    Diagnostics& diagnostics) {
  // No bands is a success with an empty state, not an error.
  if (config.wind_segments.empty()) return std::optional<WindSegmentState>{};
  if (config.enable_wind_shear) {
    return make_err(AppError::message(
        "--wind-segment cannot be combined with --enable-wind-shear (downrange segments + altitude "
        "shear is not yet a defined model)"));
  }
  // Only a nonzero speed draws the note; a wind direction alone does not.
  if (config.wind_speed != 0.0) {
    diagnostics.line("note: --wind-segment overrides --wind-speed/--wind-direction (scalar wind ignored)");
  }

  double covered = 0.0;
  // The coverage is the largest end distance, not the sum of the bands; fmax ignores a NaN
  // operand.
  for (const WindSegment& s : config.wind_segments) covered = std::fmax(covered, s.until_distance);
  // A shortfall of up to 1 m is tolerated: with a 1000 m range, bands ending at 999.5 m pass,
  // while bands ending at 800 m draw the warning.
  if (covered < config.max_range - 1.0) {
    const DisplayUnits u{config.units};
    const std::string a = fixed(u.distance(covered), 0);
    const std::string b = fixed(u.distance(config.max_range), 0);
    const std::string unit = u.distance_unit();
    diagnostics.line("warning: wind segments cover only " + a + " " + unit + " of the " + b + " " + unit +
                     " trajectory; wind is treated as zero beyond " + a + " " + unit);
  }

  // The bands are sorted as a copy because the configuration is const.
  std::vector<WindSegment> sorted = config.wind_segments;
  sort_by_until_distance(sorted);
  return std::optional<WindSegmentState>(WindSegmentState::from_segments(std::move(sorted)));
}

}  // namespace marvane
