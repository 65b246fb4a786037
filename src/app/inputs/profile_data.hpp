#pragma once

// A saved profile: a named rifle, load and default shooting conditions, and
// its JSON form as kept in the profile file.

#include <optional>
#include <string>
#include <string_view>

#include "app/app_error.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

/// One saved profile. Numbers are in the profile's own unit system
/// (`units`), as the user typed them.
struct ProfileData {
  std::string name;
  double velocity = 0.0;      // fps / m/s
  double bc = 0.0;
  double mass = 0.0;          // grains / grams
  double diameter = 0.0;      // inches / mm
  std::string drag_model;     // as stored ("G1" or "G7"), shown as stored
  std::optional<double> twist_rate;     // length per turn
  std::optional<double> sight_height;   // inches / mm
  std::optional<double> zero_distance;  // yards / metres
  UnitSystem units = UnitSystem::Imperial;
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

  /// Strict reading: duplicate keys, wrong types and missing required
  /// fields are refused with the line and column; unknown keys are skipped.
  /// `units` is metric only when the file says exactly "metric"; a file
  /// without it is imperial.
  static Result<ProfileData, AppError> from_json(std::string_view text);
  /// Pretty-printed JSON, two-space indent, fields in declaration order, no
  /// final line feed.
  static Result<std::string, AppError> to_json(const ProfileData& profile);
};

/// Current wall-clock time in whole seconds since 1970 as decimal text; "0"
/// before that instant.
std::string timestamp_string();

/// The profile with its numbers converted from its own unit system to the
/// run's. Lengths, twist and bullet length go between inches and
/// millimetres, distances between yards and metres, altitude between feet
/// and metres; BC, humidity and angles stay.
ProfileData convert_profile_units(const ProfileData& profile, UnitSystem run_units);

}  // namespace marvane
