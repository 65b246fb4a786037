#include "app/inputs/shot_check.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/number_text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

// The ceiling of a muzzle velocity, fps or m/s: the one the --velocity
// option's range has. Far beyond it the engine's squares of the speed
// overflow and a flight of no length is reported.
constexpr double kMaxMuzzleVelocity = 6000.0;

// A launch or shooting angle beyond vertical is no shot.
constexpr double kMaxElevationDegrees = 90.0;

// The fastest wind or crossing target a shot is computed for, m/s: above
// any measured surface gust. Far beyond it the flight computes nonsense.
constexpr double kMaxSpeedMetresPerSecond = 150.0;

// The same bound in mph, rounded down to the hundredth so the message can
// state it exactly.
constexpr double kMaxSpeedMph = 335.54;
static_assert(kMaxSpeedMph * units::kMetresPerSecondPerMph <= kMaxSpeedMetresPerSecond &&
                  (kMaxSpeedMph + 0.01) * units::kMetresPerSecondPerMph > kMaxSpeedMetresPerSecond,
              "the mph bound is 150 m/s rounded down to the hundredth");

// The most runs of one dispersion estimate: each keeps a record, and a
// mistyped count would run for hours and hold gigabytes.
constexpr double kMaxSimulations = 1'000'000.0;

// The shortest and longest bullet a length is taken for, in calibres: a
// round ball is one, the longest match bullets about six. Far outside them
// the stability factor and the aerodynamic jump grow without bound.
constexpr double kMinBulletCalibres = 0.5;
constexpr double kMaxBulletCalibres = 10.0;

// A bound in a length unit, to six significant digits.
std::string bound_text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// A length in calibres; none (NaN) without a diameter to count them in.
double calibres(double length, double diameter) {
  return diameter > 0.0 ? length / diameter : std::numeric_limits<double>::quiet_NaN();
}

std::string calibre_bounds(double diameter) {
  if (!(diameter > 0.0)) return {};
  return " (" + bound_text(kMinBulletCalibres * diameter) + " to " + bound_text(kMaxBulletCalibres * diameter) +
         ")";
}

std::string_view rule_text(ShotRule rule) {
  switch (rule) {
    case ShotRule::Finite:
      return "a finite number";
    case ShotRule::Positive:
      return "a finite number above 0";
    case ShotRule::MuzzleVelocity:
      return "a finite number above 0 and at most 6000";
    case ShotRule::Elevation:
      return "a finite number of degrees from -90 to 90";
    case ShotRule::NotNegative:
      return "a finite number of 0 or above";
    case ShotRule::SpeedMetresPerSecond:
      return "a finite number from -150 to 150 m/s";
    case ShotRule::SpeedMph:
      return "a finite number from -335.54 to 335.54 mph";
    case ShotRule::SimulationCount:
      return "a count of at most 1000000";
    case ShotRule::BulletCalibres:
      return "a finite length from 0.5 to 10 calibres of the bullet's diameter";
  }
  return "a finite number";
}

}  // namespace

ValueSource ValueSource::flag(std::string_view flag) { return ValueSource(std::string(flag)); }

// Built by appending: g++ 12 misreads a chain of + on a literal and a
// temporary as an overlapping copy in Release builds.
ValueSource ValueSource::csv_cell(std::string_view row, std::string_view column) {
  std::string text = "column ";
  text.append(column).append(" of ").append(row);
  return ValueSource(std::move(text));
}

ValueSource ValueSource::saved_profile(std::string_view profile_name, std::string_view field) {
  std::string text = "\"";
  text.append(field).append("\" of the saved profile '").append(profile_name).append("'");
  return ValueSource(std::move(text));
}

ValueSource ValueSource::built_in_default() { return ValueSource("the default"); }

ValueSource ValueSource::described(std::string text) { return ValueSource(std::move(text)); }

ShotValue::ShotValue(std::string_view flag, std::optional<double> v, ShotRule r)
    : what(flag), value(v), rule(r) {}

ShotValue::ShotValue(std::string_view name, const Sourced<double>& v, ShotRule r)
    : what(name), value(v.value), rule(r), origin(" from " + v.source.text()) {}

ShotValue::ShotValue(std::string_view name, const std::optional<Sourced<double>>& v, ShotRule r)
    : what(name), rule(r) {
  if (v) {
    value = v->value;
    origin = " from " + v->source.text();
  }
}

ShotValue::ShotValue(std::string_view name, double v, ShotRule r, const std::vector<Sourced<double>>& parts)
    : what(name), value(v), rule(r) {
  for (const Sourced<double>& part : parts) {
    origin += origin.empty() ? " (" : ", ";
    origin += format_shortest(part.value) + " from " + part.source.text();
  }
  if (!origin.empty()) origin += ")";
}

ShotValue ShotValue::count(std::string_view flag, std::uint64_t count, ShotRule rule) {
  ShotValue v(flag, static_cast<double>(count), rule);
  // The double may have rounded the count; the message quotes it exactly.
  v.shown = std::to_string(count);
  return v;
}

ShotValue ShotValue::bullet_length(std::string_view flag, std::optional<double> length, double diameter) {
  ShotValue v(flag, length, ShotRule::BulletCalibres);
  v.in_calibres(diameter);
  return v;
}

ShotValue ShotValue::bullet_length(std::string_view what, const std::optional<Sourced<double>>& length,
                                   double diameter) {
  ShotValue v(what, length, ShotRule::BulletCalibres);
  v.in_calibres(diameter);
  return v;
}

void ShotValue::in_calibres(double diameter) {
  if (!value) return;
  shown = format_shortest(*value);
  bounds = calibre_bounds(diameter);
  value = calibres(*value, diameter);
}

ShotRule wind_speed_rule(UnitSystem units) {
  return units == UnitSystem::Imperial ? ShotRule::SpeedMph : ShotRule::SpeedMetresPerSecond;
}

bool meets(double value, ShotRule rule) {
  if (!std::isfinite(value)) return false;
  switch (rule) {
    case ShotRule::Finite:
      return true;
    case ShotRule::Positive:
      return value > 0.0;
    case ShotRule::MuzzleVelocity:
      return value > 0.0 && value <= kMaxMuzzleVelocity;
    case ShotRule::Elevation:
      return std::fabs(value) <= kMaxElevationDegrees;
    case ShotRule::NotNegative:
      return value >= 0.0;
    case ShotRule::SpeedMetresPerSecond:
      return std::fabs(value) <= kMaxSpeedMetresPerSecond;
    case ShotRule::SpeedMph:
      return std::fabs(value) <= kMaxSpeedMph;
    case ShotRule::SimulationCount:
      return value >= 0.0 && value <= kMaxSimulations;
    case ShotRule::BulletCalibres:
      return value >= kMinBulletCalibres && value <= kMaxBulletCalibres;
  }
  return false;
}

Result<Unit, Stop> check_shot(const std::vector<ShotValue>& values) {
  for (const ShotValue& v : values) {
    if (!v.value || meets(*v.value, v.rule)) continue;
    const std::string got = v.shown.empty() ? format_shortest(*v.value) : v.shown;
    return make_err(Stop::with_line("Error: " + v.what + " must be " + std::string(rule_text(v.rule)) + v.bounds +
                                    "; got " + got + v.origin));
  }
  return Unit{};
}

}  // namespace marvane
