#pragma once

// Gathering the inputs of one trajectory run: command-line flags, a rifle
// CSV row, a location CSV row, a saved profile and built-in defaults are
// merged value by value, checked, converted to the engine's units and
// collected in a TrajectoryConfig. Nothing here prints: every line meant
// for standard error is collected, in order, so the merge can be examined
// without running a solve.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_error.hpp"
#include "app/trajectory_bc_correction.hpp"
#include "app/csv_import.hpp"
#include "app/profiles.hpp"
#include "app/trajectory_config.hpp"
#include "app/unit_converter.hpp"
#include "cli/marvane_cli.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

// The decoded options of `trajectory`.
using TrajectoryArgs = commands::Trajectory;

// The merged values before conversion, in the run's unit system (fps or
// m/s, grains or grams, inches or mm, yards or metres, mph or m/s, °F or °C,
// inHg or hPa, feet or metres), plus what the correction tables and the
// automatic zero need.
struct TrajectoryMerge {
  UnitSystem units = UnitSystem::Imperial;
  CsvRow rifle_row;     // empty when not given or unreadable
  CsvRow location_row;  // empty when not given or unreadable
  // The saved profile, its numbers already converted to the run's units.
  std::optional<ProfileData> profile;

  double base_velocity = 2800.0;
  double velocity_adjustment = 0.0;
  double velocity = 2800.0;  // base + adjustment
  double base_bc = 0.5;
  double bc_adjustment = 1.0;
  double adjusted_bc = 0.5;  // base × adjustment
  double mass = 0.0;
  double diameter = 0.0;
  double wind_speed = 0.0;
  double wind_direction = 0.0;  // degrees
  double temperature = 59.0;
  double pressure = 29.92;
  double humidity = 50.0;  // percent
  double altitude = 0.0;
  std::optional<double> zero_distance;  // automatic zero, yards or metres
  DragModelArg drag_model = DragModelArg::G1;
  bool use_bc_segments = false;
  bool twist_right = true;
  double shooting_angle = 0.0;           // degrees
  std::optional<double> bullet_length;   // inches or mm
  std::optional<double> sight_height;    // inches or mm
  std::optional<double> twist_rate;      // inches per turn (already converted)

  std::optional<double> powder_temp;     // °C
  double powder_reference_temp = 70.0;   // °F or °C
  double powder_temp_sensitivity = 1.0;  // per degree of the run's units
  std::optional<std::vector<PowderTempPoint>> powder_temp_curve;  // °C, m/s

  double mv_fps = 2800.0;    // velocity in fps, for the correction tables
  double caliber_in = 0.0;   // diameter in inches, for the correction tables
};

// The merged values in the engine's units (m, kg, m/s, °C, hPa).
struct TrajectoryEngineValues {
  double velocity = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  double max_range = 0.0;
  double wind_speed = 0.0;
  double temperature = 0.0;
  double pressure = 0.0;
  double altitude = 0.0;
  double sight_height = 0.0;
  double bore_height = 0.0;
  double bullet_length = 0.0;         // given, or estimated from diameter and mass
  std::optional<double> given_bullet_length;  // only when given (flag or profile)
};

// The automatic-zero step, run between the velocity bands and the wind
// bands when a zero distance is known: the launch angle in degrees. It may
// append standard-error lines to `messages`.
using AutoZeroStep = std::function<Result<double, AppError>(
    const TrajectoryMerge&, const TrajectoryEngineValues&, const BcCorrectionOutcome&,
    const TrajectoryArgs&, std::string& messages)>;

// How gathering the inputs stopped. With an error the entry point prints
// "Error: " and its debugging form; without one the branch has already
// written its last line into `messages` and ends the process with status 1.
struct TrajectoryInputsStop {
  std::string messages;
  std::optional<AppError> error;
};

struct TrajectoryInputs {
  TrajectoryMerge merged;
  TrajectoryEngineValues engine;
  BcCorrectionOutcome bc_outcome;
  TrajectoryConfig config;
  std::string messages;  // standard-error lines, in the order they belong
};

// Rifle row, saved profile, location row, the merge of every value,
// required mass and diameter, range checks of flag values, powder model and
// derived values, in this order. `messages` receives the lines so far, also
// on failure.
Result<TrajectoryMerge, TrajectoryInputsStop> merge_trajectory_inputs(const TrajectoryArgs& args,
                                                                      UnitSystem units,
                                                                      std::string& messages);

// The merged values in engine units (defaults for sight and bore height).
TrajectoryEngineValues to_engine_units(const TrajectoryMerge& merged, const TrajectoryArgs& args);

// "VMIN:VMAX:BC" with velocities in fps (imperial) or m/s (metric) → a band in fps.
Result<BcSegment, std::string> parse_bc_segment_arg(std::string_view text, UnitSystem units);

// Every `--wind-segment` text in order; the first error ends the reading.
Result<std::vector<WindSegment>, std::string> parse_wind_segment_args(
    const std::vector<std::string>& texts, UnitSystem units);

// The given bands; else, with `use_bc_segments`, bands estimated from the BC,
// the diameter (m) and the mass (kg); else none.
std::optional<std::vector<BcSegment>> bc_segments_or_estimate(
    std::optional<std::vector<BcSegment>> bands, bool use_bc_segments, double bc, double diameter,
    double mass);

// What the BC correction tables need of the merge.
BcCorrectionInputs bc_correction_inputs(const TrajectoryMerge& merged, const TrajectoryArgs& args);

// Manual `--bc-segment` bands replace the table's bands; a BC5D muzzle
// factor is then taken out of the BC again.
Result<Unit, std::string> apply_manual_bc_segments(BcCorrectionOutcome& outcome,
                                                   const std::vector<std::string>& texts,
                                                   UnitSystem units);

// The configuration of the run from the merge, its engine values, the
// final BC and bands, the launch angle (degrees) and the wind bands.
TrajectoryConfig make_trajectory_config(const TrajectoryMerge& merged,
                                        const TrajectoryEngineValues& engine,
                                        const BcCorrectionOutcome& outcome, double angle,
                                        std::vector<WindSegment> wind_segments,
                                        const TrajectoryArgs& args);

// The whole gathering of the trajectory command, from the flags to the
// configuration: merge, BC correction tables and their summary, manual
// bands, the automatic zero (when a step is given and a zero distance is
// known; else `--angle`) and the wind bands.
Result<TrajectoryInputs, TrajectoryInputsStop> gather_trajectory_inputs(
    const TrajectoryArgs& args, UnitSystem units, const AutoZeroStep& auto_zero = {});

}  // namespace marvane
