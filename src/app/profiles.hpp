#pragma once

// Saved profiles: named rifle, load and default shooting conditions kept as
// small JSON files in ~/.marvane/profiles, and the store operations on them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_error.hpp"
#include "cli/marvane_cli.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

// One saved profile. Numbers are in the profile's own unit system (`units`),
// as the user typed them.
struct ProfileData {
  std::string name;
  double velocity = 0.0;      // fps / m/s
  double bc = 0.0;
  double mass = 0.0;          // grains / grams
  double diameter = 0.0;      // inches / mm
  std::string drag_model;     // "G1" or "G7"
  std::optional<double> twist_rate;     // length per turn
  std::optional<double> sight_height;   // inches / mm
  std::optional<double> zero_distance;  // yards / metres
  std::string units = "imperial";       // "imperial" or "metric"
  double temperature = 59.0;  // °F / °C
  double pressure = 29.92;    // inHg / hPa
  double humidity = 50.0;     // percent
  double altitude = 0.0;      // feet / metres
  std::optional<std::string> bullet_name;
  std::optional<std::string> created;   // Unix seconds as decimal text
  std::optional<double> wind_speed;     // mph / m/s
  std::optional<double> wind_direction;  // degrees, 0 headwind, 90 from the right
  std::optional<double> shooting_angle;  // degrees, positive uphill
  std::optional<double> auto_zero;       // zero distance of the trajectory auto-zero
  std::optional<bool> twist_right;
  std::optional<bool> use_bc_segments;
  std::optional<double> bullet_length;   // inches / mm

  // Strict reading: duplicate keys, wrong types and missing required fields
  // are refused with the line and column; unknown keys are skipped.
  static Result<ProfileData, AppError> from_json(std::string_view text);
  // Pretty-printed JSON, two-space indent, fields in declaration order, no
  // final line feed.
  static Result<std::string, AppError> to_json(const ProfileData& profile);
};

// "imperial": the unit system of a profile that does not name one.
std::string default_unit_system();

// Current wall-clock time in whole seconds since 1970 as decimal text; "0"
// before that instant.
std::string timestamp_string();

// A profile name is used as a file name, so it must name a plain file inside
// the profiles folder: not empty, not "." or "..", no '/' and no NUL.
Result<Unit, AppError> check_profile_name(std::string_view name);

// <home>/.marvane/profiles, created when missing (home from HOME when set
// and not empty, else the user database).
Result<std::string, AppError> get_profiles_dir();

Result<ProfileData, AppError> load_profile(std::string_view name);

// Writes the profile under its name through a temporary file in the same
// folder, replacing an older profile of that name; returns the path. Refuses
// numbers that are not finite.
Result<std::string, AppError> save_profile(const ProfileData& profile);

// Every readable profile of the folder, sorted by name (byte order).
Result<std::vector<ProfileData>, AppError> list_profiles();

Result<Unit, AppError> delete_profile(std::string_view name);

// For the table commands' --profile: the profile with its numbers in the
// run's unit system (see convert_profile_units), or "Error: " and the message
// on standard error and the end of the process with status 1.
ProfileData load_profile_or_exit(std::string_view name, UnitSystem run_units);

// Reports of the profile command.
std::string format_profile_list(const std::vector<ProfileData>& profiles);
std::string format_profile_show(const ProfileData& profile);

// True when the profile's numbers are metric: its `units` is exactly
// "metric" (any other text is read as imperial, as `show` labels it).
bool profile_is_metric(const ProfileData& profile);

// The profile with its numbers converted from its own unit system to the
// run's, and `units` naming the run's system. Lengths, twist and bullet
// length go between inches and millimetres, distances between yards and
// metres, altitude between feet and metres; BC, humidity and angles stay.
ProfileData convert_profile_units(const ProfileData& profile, UnitSystem run_units);

// The `profile` command: save, list, show or delete one profile. Results go
// to standard output, the confirmations of save and delete to standard
// error; every failure is returned for the entry point to print.
Result<Unit, AppError> run_profile(const ProfileAction& action, UnitSystem units);

// The record `profile save` stores for its options in the run's units: the
// temperature and pressure checked (defaults when not given), the drag model
// as "G1" or "G7", the unit system and the creation time.
Result<ProfileData, AppError> profile_from_save_options(const profile_action::Save& save,
                                                        UnitSystem units);

}  // namespace marvane
