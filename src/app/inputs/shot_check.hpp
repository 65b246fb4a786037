#pragma once

/// Checked shot inputs: the one place that refuses an effective shot value
/// the engine cannot fly — not a number, infinite, or outside what the value
/// can mean — before the engine runs, with a message that names the value,
/// the rule it breaks and where it came from (a flag, a rifle or location
/// CSV row, the saved profile, a default), and status 1.
///
/// The command-line grammar accepts what it accepts (NaN or 1e308 for most
/// numbers); only the run refuses. Every command that runs the engine hands
/// its effective values, in the run's units, after merging, adjustment and
/// table corrections, to `check_shot` before its first engine call, and
/// hands a refusal up as its Stop:
///
/// - A command with flags only names each flag and the rule it must meet;
///   an absent optional flag is not checked:
///
///       MARVANE_TRY(check_shot({{"--velocity", args.velocity, ShotRule::MuzzleVelocity},
///                               {"--bc", args.bc, ShotRule::Positive},
///                               {"--wind-speed", args.wind_speed, wind_speed_rule(units)},
///                               {"--temperature", args.temperature, ShotRule::Finite}}));
///
///   A refusal reads "Error: --velocity must be a finite number above 0 and
///   at most 6000; got NaN".
///
/// - A command that merges sources picks each value together with its
///   source through the sourced helpers of shot_inputs.hpp (`from_flag`,
///   `from_rifle_row`, `from_location_row`, `from_profile` with a field
///   name, `by_default`) and checks the Sourced value under a plain name:
///
///       const Sourced<double> mass = first_given(
///           {from_flag("--mass", args.mass), from_profile(profile, &ProfileData::mass, "mass")},
///           by_default(0.0));
///       MARVANE_TRY(check_shot({{"mass", mass, ShotRule::Positive}}));
///
///   which reads "Error: mass must be a finite number above 0; got -168
///   from \"mass\" of the saved profile 'm700'".
///
/// - A value made of parts (a velocity plus its adjustment, a BC times its
///   factor) names each part with its source:
///
///       {"velocity after adjustment", velocity.value + adjustment.value, ShotRule::MuzzleVelocity,
///        {velocity, adjustment}}
///
///   which reads "… got -18.3 (2800 from --velocity, -2818.3 from
///   --velocity-adjustment)".
///
/// The values are checked in the order given; the first refused one ends
/// the check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/stop.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

/// Where an effective shot value came from, as the message names it.
class ValueSource {
 public:
  /// A command-line flag: "--velocity".
  static ValueSource flag(std::string_view flag);
  /// A cell of a CSV row: "column VELOCITY of the rifle CSV row 'R700' in
  /// \"rifles.csv\"", where `row` names the row and its file.
  static ValueSource csv_cell(std::string_view row, std::string_view column);
  /// A field of the saved profile of that name: "\"mass\" of the saved
  /// profile 'm700'".
  static ValueSource saved_profile(std::string_view profile_name, std::string_view field);
  /// The built-in default.
  static ValueSource built_in_default();
  /// Any other source, as the text to show ("the BC table \"t.bin\"").
  static ValueSource described(std::string text);

  const std::string& text() const { return text_; }

 private:
  explicit ValueSource(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

/// A value and where it came from.
template <typename T>
struct Sourced {
  Sourced(T v, ValueSource from) : value(std::move(v)), source(std::move(from)) {}
  T value;
  ValueSource source;
};

/// What an effective value must be.
enum class ShotRule {
  Finite,          // any finite number
  Positive,        // a finite number above 0
  MuzzleVelocity,  // a finite number above 0 and at most 6000 (fps or m/s, the ceiling of --velocity)
  Elevation,       // a finite number of degrees from -90 to 90 (a launch or shooting angle)
  NotNegative,     // a finite number of 0 or above
  // A wind's or a moving target's speed, either way: at most 150 m/s in
  // magnitude, beyond any measured surface gust.
  SpeedMetresPerSecond,  // a finite number from -150 to 150 m/s
  SpeedMph,              // the same bound in mph, rounded down: from -335.54 to 335.54 mph
  SimulationCount,       // a count of at most 1000000 (the runs of a dispersion estimate)
  BulletCalibres,        // a bullet's length in calibres (diameters), from 0.5 to 10
};

/// The rule of a wind speed in the run's units: mph imperial, m/s metric.
ShotRule wind_speed_rule(UnitSystem units);

/// One effective value to check.
struct ShotValue {
  /// A flag's own value, named by the flag; an absent value is not checked.
  ShotValue(std::string_view flag, std::optional<double> value, ShotRule rule);
  /// A merged value under a plain name, with its source.
  ShotValue(std::string_view what, const Sourced<double>& value, ShotRule rule);
  /// A merged value that may be absent (nothing to check then).
  ShotValue(std::string_view what, const std::optional<Sourced<double>>& value, ShotRule rule);
  /// A value made of parts, each named with its source.
  ShotValue(std::string_view what, double value, ShotRule rule, const std::vector<Sourced<double>>& parts);

  /// A flag's whole count, shown with the digits it was typed with.
  static ShotValue count(std::string_view flag, std::uint64_t count, ShotRule rule);
  /// A bullet length held to ShotRule::BulletCalibres of the diameter (both
  /// in one unit), shown as the length with the bounds in its unit; an
  /// absent length is not checked.
  static ShotValue bullet_length(std::string_view flag, std::optional<double> length, double diameter);
  static ShotValue bullet_length(std::string_view what, const std::optional<Sourced<double>>& length,
                                 double diameter);

  std::string what;             // the flag or the value's name
  std::optional<double> value;  // absent: nothing to check
  ShotRule rule;
  std::string origin;  // " from <source>" or " (<part> from <source>, …)"; empty for a flag
  std::string shown;   // the value as the message shows it; empty: its shortest text
  std::string bounds;  // added to the rule's text: " (0.154 to 3.08)"

 private:
  // Turns the length held into calibres of the diameter, shown as it was.
  void in_calibres(double diameter);
};

/// Whether the value meets the rule.
bool meets(double value, ShotRule rule);

/// Checks the values in order; the first that breaks its rule ends the run
/// with "Error: <what> must be <rule>; got <value><origin>" and status 1.
Result<Unit, Stop> check_shot(const std::vector<ShotValue>& values);

}  // namespace marvane
