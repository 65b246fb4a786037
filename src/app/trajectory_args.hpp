/*
 * Holds the trajectory command's options as plain values. Options with a usable default hold it
 * directly, and the rest are std::optional so that later steps can tell a missing value from a
 * given one. Repeated options such as wind and BC segments stay as raw strings for later parsing.
 */
#pragma once

// Stand-in for the decoded `trajectory` options until the command-line
// decoder provides them; field names and types follow the decoder.

#include <optional>
#include <string>
#include <vector>

#include "cli/value_enums.hpp"

namespace marvane {

struct TrajectoryArgs {
  std::optional<std::string> profile;
  std::optional<std::string> profile_row;
  std::optional<std::string> saved_profile;
  std::optional<std::string> location;
  std::optional<std::string> site;
  std::optional<double> velocity;
  double velocity_adjustment = 0.0;
  double angle = 0.0;
  std::optional<double> bc;
  double bc_adjustment = 1.0;
  std::optional<double> mass;
  std::optional<double> diameter;
  DragModelArg drag_model = DragModelArg::G1;
  // 1000 for the range and 0.001 for the step are the values used when the option is not given.
  double max_range = 1000.0;
  double time_step = 0.001;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  std::vector<std::string> wind_segment;
  std::vector<std::string> bc_segment;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  OutputFormat output = OutputFormat::Table;
  bool full = false;
  std::optional<double> auto_zero;
  std::optional<double> sight_height;
  std::optional<double> bore_height;
  bool ignore_ground_impact = false;
  bool use_bc_segments = false;
  bool print_bc_segments = false;
  bool enable_magnus = false;
  bool enable_coriolis = false;
  // use_euler and use_rk4_fixed are independent flags; nothing here prevents both being set.
  bool use_euler = false;
  bool use_rk4_fixed = false;
  bool enable_spin_drift = false;
  bool enable_aerodynamic_jump = false;
  bool enable_wind_shear = false;
  bool sample_trajectory = false;
  double sample_interval = 10.0;
  bool enable_pitch_damping = false;
  bool enable_precession = false;
  bool use_cluster_bc = false;
  std::optional<std::string> bc_table;
  std::optional<std::string> bc_table_dir;
  bool bc_table_auto = false;
  // Unlike the optional table paths above it, the URL is a plain string and is empty when not
  // given.
  std::string bc_table_url;
  bool bc_table_refresh = false;
  std::optional<double> bullet_length;
  std::optional<double> twist_rate;
  bool twist_right = true;
  std::optional<double> latitude;
  std::optional<double> shot_direction;
  double shooting_angle = 0.0;
  bool use_powder_sensitivity = false;
  double powder_temp_sensitivity = 1.0;
  std::optional<double> powder_temp;
  std::optional<std::string> powder_temp_curve;
  WindShearModelArg wind_shear_model = WindShearModelArg::PowerLaw;
};

}  // namespace marvane
