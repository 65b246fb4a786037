#pragma once

// The merged inputs and output options of one local trajectory run, in the
// engine's units. The trajectory branch fills it from flags, CSV rows, saved
// profiles and defaults (inputs/trajectory_inputs); run_trajectory copies it
// into the engine's BallisticInputs.

#include <optional>
#include <utility>
#include <vector>

#include "app/inputs/pdf_metadata.hpp"
#include "cli/value_enums.hpp"
#include "engine/records.hpp"

namespace marvane {

/// One trajectory run in engine units, with its report options.
struct TrajectoryConfig {
  std::optional<double> twist_rate;      // inches per turn; absent: assumed
  std::optional<double> latitude;        // degrees
  std::optional<double> shot_direction;  // degrees, 0 north, 90 east
  std::optional<double> powder_temp;     // °C; absent: the air temperature
  std::vector<WindSegment> wind_segments;          // km/h, degrees, m
  std::optional<std::vector<BcSegment>> bc_segments;  // velocities in fps
  std::optional<std::vector<std::pair<double, double>>> powder_temp_curve;  // (°C, m/s), sorted
  std::optional<PdfMetadata> pdf_metadata;  // the dope card's inputs, with --output pdf only

  double velocity = 0.0;         // m/s, stated velocity plus adjustment
  double angle = 0.0;            // degrees, launch elevation
  double bc = 0.5;
  double mass = 0.0;             // kg
  double diameter = 0.0;         // m
  double bullet_length = 0.0;    // m
  double max_range = 1000.0;     // m
  double time_step = 0.001;      // s
  double temperature = 15.0;     // °C
  double pressure = 1013.25;     // hPa
  /// A temperature or pressure some source gave is flown as it stands; one
  /// left at its default stands for the standard air at the altitude.
  bool temperature_given = false;
  bool pressure_given = false;
  double humidity = 50.0;        // percent 0..100
  double altitude = 0.0;         // m
  double wind_speed = 0.0;       // m/s
  double wind_direction = 0.0;   // degrees, wind-from (0 head, 90 from the right)
  double sight_height = 0.0;     // m
  double bore_height = 0.0;      // m
  double sample_interval = 10.0;  // m
  double shooting_angle = 0.0;   // degrees, positive uphill
  /// In the run's units: fps per °F (imperial) or m/s per °C (metric).
  double powder_temp_sensitivity = 1.0;
  /// In the run's units: °F (imperial) or °C (metric).
  double powder_reference_temp = 70.0;

  DragModelArg drag_model = DragModelArg::G1;
  bool full = false;
  UnitSystem units = UnitSystem::Imperial;
  bool ignore_ground_impact = false;
  bool use_bc_segments = false;
  bool use_cluster_bc = false;
  bool enable_magnus = false;
  bool enable_coriolis = false;
  bool enable_spin_drift = false;
  bool enable_aerodynamic_jump = false;
  bool enable_wind_shear = false;
  bool enable_pitch_damping = false;
  bool enable_precession = false;
  bool sample_trajectory = false;
  bool use_rk4 = true;
  bool use_adaptive = true;
  bool twist_right = true;
  bool use_powder_sensitivity = false;
  OutputFormat output = OutputFormat::Table;
  WindShearModelArg wind_shear_model = WindShearModelArg::PowerLaw;
};

}  // namespace marvane
