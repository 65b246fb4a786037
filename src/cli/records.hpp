#pragma once

// The decoded marvane command line: one record per subcommand, the
// actions of `profile`, and the whole command line (Cli). Each record's
// fields are its options' ids in declaration order; the bindings in
// cli/commands/ tie every field to its option.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/binding.hpp"
#include "cli/definition.hpp"
#include "cli/value_enums.hpp"

namespace marvane {

/// Default base URLs of the BC5D table server and of the calculation service.
inline constexpr std::string_view kDefaultBcTableUrl = "https://tables.marvane.dev/downloads/bc5d";
inline constexpr std::string_view kDefaultApiUrl = "https://api.marvane.dev";
/// Weather-zone interpolation of trajectory when none is given.
inline constexpr std::string_view kDefaultWeatherZoneInterpolation = "linear";

/// One record per subcommand; fields are the option ids in declaration order.
namespace commands {

/// `marvane trajectory`: one shot, its inputs from flags, CSV rows or a saved profile.
struct Trajectory {
  std::optional<std::filesystem::path> profile;
  std::optional<std::string> profile_row;
  std::optional<std::string> saved_profile;
  std::optional<std::filesystem::path> location;
  std::optional<std::string> site;
  std::optional<double> velocity;
  double velocity_adjustment = 0.0;
  double angle = 0.0;
  std::optional<double> bc;
  double bc_adjustment = 1.0;
  std::optional<double> mass;
  std::optional<double> diameter;
  DragModelArg drag_model = DragModelArg::G1;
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
  std::optional<std::filesystem::path> bc_table;
  std::optional<std::filesystem::path> bc_table_dir;
  bool bc_table_auto = false;
  std::string bc_table_url;
  bool bc_table_refresh = false;
  std::optional<double> bullet_length;
  std::optional<double> twist_rate;
  bool twist_right = true;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<double> shot_direction;
  double shooting_angle = 0.0;
  bool use_powder_sensitivity = false;
  double powder_temp_sensitivity = 1.0;
  std::optional<double> powder_temp;
  std::optional<std::string> powder_temp_curve;
  std::optional<double> zero_velocity;
  std::optional<double> zero_temperature;
  std::optional<double> zero_pressure;
  std::optional<double> zero_humidity;
  std::optional<double> zero_altitude;
  std::optional<double> zero_powder_temp;
  bool online = false;
  std::string api_url;
  bool offline_fallback = false;
  bool compare = false;
  std::uint64_t api_timeout = 10;
  bool enable_weather_zones = false;
  bool enable_3d_weather = false;
  WindShearModelArg wind_shear_model = WindShearModelArg::PowerLaw;
  std::string weather_zone_interpolation{kDefaultWeatherZoneInterpolation};
  double target_speed = 0.0;
  std::optional<std::string> powder;
  std::optional<std::string> bullet_name;
  std::optional<std::string> location_name;
  std::optional<std::filesystem::path> output_file;
  float font_scale = 1.0f;
  std::optional<std::string> font_preset;
  bool bold_data = false;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
};

/// `marvane monte-carlo`: the spread of many shots with varied inputs.
struct MonteCarlo {
  double velocity = 0.0;
  double angle = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  std::uint64_t num_sims = 1000;
  double velocity_std = 1.0;
  double angle_std = 0.1;
  double bc_std = 0.01;
  double wind_std = 1.0;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  std::optional<double> target_distance;
  std::optional<double> target_radius;
  MonteCarloOutput output = MonteCarloOutput::Summary;
};

/// `marvane zero`: the launch angle that hits a target.
struct Zero {
  double velocity = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  double target_distance = 0.0;
  double target_height = 0.0;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane estimate-bc`: a ballistic coefficient fitted to measured drops or velocities.
struct EstimateBC {
  double velocity = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  std::optional<std::string> data;
  std::optional<std::string> velocity_data;
  std::string drag_model;
  std::optional<double> zero_range;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  std::optional<double> distance1;
  std::optional<double> drop1;
  std::optional<double> distance2;
  std::optional<double> drop2;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane generate-bc-segments`: velocity bands of a bullet's ballistic coefficient.
struct GenerateBCSegments {
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  std::string model;
  std::string drag_model;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane true-velocity`: the muzzle velocity that explains an observed drop.
struct TrueVelocity {
  double measured_drop = 0.0;
  double range = 0.0;
  double bc = 0.0;
  DragModelArg drag_model = DragModelArg::G1;
  double mass = 0.0;
  double diameter = 0.0;
  std::optional<double> chrono_velocity;
  double zero_distance = 100.0;
  std::optional<double> sight_height;  // absent: 2 in or 50 mm
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  UnitSystem units = UnitSystem::Imperial;
  std::optional<std::filesystem::path> bc_table_dir;
  bool bc_table_auto = false;
  std::string bc_table_url;
  bool offline = false;
  bool offline_fallback = false;
  std::string api_url;
  std::uint64_t api_timeout = 10;
  std::optional<double> bullet_length;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane mpbr`: the maximum point-blank range for a vital zone.
struct Mpbr {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  DragModelArg drag_model = DragModelArg::G1;
  double vital_zone = 8.0;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane come-ups`: elevation adjustments over a range of distances.
struct ComeUps {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  DragModelArg drag_model = DragModelArg::G1;
  double zero_distance = 0.0;
  double start = 100.0;
  double end = 1200.0;
  double step = 50.0;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  double wind_speed = 0.0;
  double wind_direction = 0.0;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane wind-card`: wind holds at several wind speeds.
struct WindCard {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  DragModelArg drag_model = DragModelArg::G1;
  double zero_distance = 0.0;
  std::string wind_speeds;
  double start = 100.0;
  double end = 1000.0;
  double step = 100.0;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane stability`: the gyroscopic stability of a bullet in a barrel.
struct Stability {
  std::optional<std::string> profile;
  std::optional<double> mass;
  std::optional<double> diameter;
  double length = 0.0;
  double twist_rate = 0.0;
  std::optional<double> velocity;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double altitude = 0.0;
  OutputFormat output = OutputFormat::Table;
};

/// `marvane range-table`: drop, wind, velocity, energy and time of flight by distance.
struct RangeTable {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  DragModelArg drag_model = DragModelArg::G1;
  double zero_distance = 0.0;
  double start = 100.0;
  double end = 1200.0;
  double step = 50.0;
  double wind_speed = 10.0;
  double wind_direction = 90.0;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  OutputFormat output = OutputFormat::Table;
};

}  // namespace commands

// The actions of `profile save|list|show|delete`.
namespace profile_action {

/// `profile save NAME`: a profile to store.
struct Save {
  std::string name;
  double velocity = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  DragModelArg drag_model = DragModelArg::G1;
  std::optional<double> twist_rate;
  std::optional<double> sight_height;
  std::optional<double> zero_distance;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity = 50.0;
  double altitude = 0.0;
  std::optional<std::string> bullet_name;
  std::optional<double> wind_speed;
  std::optional<double> wind_direction;
  std::optional<double> shooting_angle;
  std::optional<double> auto_zero;
  std::optional<bool> twist_right;
  std::optional<bool> use_bc_segments;
  std::optional<double> bullet_length;
};

/// `profile list`.
struct List {};

/// `profile show NAME`.
struct Show {
  std::string name;
};

/// `profile delete NAME`.
struct Delete {
  std::string name;
};

}  // namespace profile_action

/// The action `profile` was given.
using ProfileAction =
    std::variant<profile_action::Save, profile_action::List, profile_action::Show, profile_action::Delete>;

namespace commands {

/// `marvane profile`: one action on the saved profiles.
struct Profile {
  ProfileAction action;
};

/// `marvane completions SHELL`: a completion script.
struct Completions {
  CompletionShell shell = CompletionShell::Bash;
};

}  // namespace commands

/// The subcommand a command line names, with its options.
using Commands = std::variant<commands::Trajectory, commands::MonteCarlo, commands::Zero, commands::EstimateBC,
                              commands::GenerateBCSegments, commands::TrueVelocity, commands::Mpbr, commands::ComeUps,
                              commands::WindCard, commands::Stability, commands::RangeTable, commands::Profile,
                              commands::Completions>;

/// A definition and a decoder that disagree (see cli::DecodeError).
using DecodeError = cli::DecodeError;

/// The decoded command line.
struct Cli {
  UnitSystem units = UnitSystem::Imperial;
  Commands command;

  /// A fresh definition of the marvane command. The subcommands' bodies are
  /// deferred (cli::Command::fill): the parser fills those a command line
  /// reaches, cli::prepare fills them all.
  static cli::Command build_command();
};

}  // namespace marvane
