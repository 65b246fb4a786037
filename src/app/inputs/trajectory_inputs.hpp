#pragma once

// Gathering the inputs of one trajectory run: command-line flags, a rifle
// CSV row, a location CSV row, a saved profile and built-in defaults are
// merged value by value, checked, converted to the engine's units and
// collected in a TrajectoryConfig. Progress and warnings go to the
// context's diagnostics as they happen; a stop carries the last line.

#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/inputs/auto_zero.hpp"
#include "app/inputs/bc_correction.hpp"
#include "app/inputs/option_text.hpp"
#include "app/inputs/shot_inputs.hpp"
#include "app/inputs/trajectory_config.hpp"
#include "app/stop.hpp"
#include "cli/marvane_cli.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// The merged values before conversion, in the run's unit system (fps or
/// m/s, grains or grams, inches or mm, yards or metres, mph or m/s, °F or
/// °C, inHg or hPa, feet or metres), plus what the correction tables and
/// the automatic zero need.
struct TrajectoryMerge {
  UnitSystem units = UnitSystem::Imperial;
  ShotSources sources;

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
  // Whether a flag or a CSV cell gave the value, or it is the default.
  bool temperature_given = false;
  bool pressure_given = false;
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

/// Rifle row, saved profile, location row, the merge of every value,
/// required mass and diameter, range checks of flag values, powder model,
/// derived values and the shot check of the merged values (shot_check.hpp),
/// in this order.
Result<TrajectoryMerge, Stop> merge_trajectory_inputs(const commands::Trajectory& args,
                                                      const CommandContext& context);

/// What the BC correction tables need of the merge.
BcCorrectionInputs bc_correction_inputs(const TrajectoryMerge& merged, const commands::Trajectory& args);

/// Manual `--bc-segment` bands replace the table's bands; a BC5D muzzle
/// factor is then taken out of the BC again.
Result<Unit, std::string> apply_manual_bc_segments(BcCorrectionOutcome& outcome,
                                                   const std::vector<std::string>& texts,
                                                   UnitSystem units);

/// The dope card's inputs (for --output pdf): names from the flags, the
/// rifle row or their fallbacks, the shot's measures in imperial units and
/// the card's look. An unknown --font-preset word is warned about on the
/// diagnostics.
PdfMetadata make_pdf_metadata(const TrajectoryMerge& merged, const commands::Trajectory& args,
                              Diagnostics& diagnostics);

/// The run in engine units from the merge and the final BC and bands: the
/// launch angle of --angle, no wind bands yet.
TrajectoryConfig make_trajectory_config(const TrajectoryMerge& merged, const BcCorrectionOutcome& outcome,
                                        const commands::Trajectory& args);

/// Copies the powder-temperature model of the run into the engine's inputs:
/// the powder temperature, the measured curve, the linear model's switch,
/// its sensitivity (m/s per °C) and reference temperature (°C).
void fill_powder_model(const TrajectoryConfig& config, BallisticInputs& inputs);

/// The automatic-zero step (apply_auto_zero, or a stand-in in tests).
using AutoZeroStep = Result<Unit, AppError> (*)(TrajectoryConfig& config, double zero_distance,
                                                const ZeroDayOptions& zero_day, Diagnostics& diagnostics);

struct TrajectoryInputs {
  TrajectoryMerge merged;
  TrajectoryConfig config;
};

/// The whole gathering of the trajectory command, from the flags to the
/// configuration: merge, BC correction tables and their summary, the dope
/// card's inputs (with --output pdf), manual bands, the shot check of the
/// corrected BC and bands and of the velocity the powder model leaves (on
/// the shot day and on the zero day), the automatic zero when a zero distance is known
/// (else --angle) and the wind bands.
Result<TrajectoryInputs, Stop> gather_trajectory_inputs(const commands::Trajectory& args,
                                                        const CommandContext& context,
                                                        AutoZeroStep auto_zero = apply_auto_zero);

}  // namespace marvane
