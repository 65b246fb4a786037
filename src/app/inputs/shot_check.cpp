#include "app/inputs/shot_check.hpp"

#include <charconv>
#include <cmath>

namespace marvane {

namespace {

// The ceiling of a muzzle velocity, fps or m/s: the one the --velocity
// option's range has. Far beyond it the engine's squares of the speed
// overflow and a flight of no length is reported.
constexpr double kMaxMuzzleVelocity = 6000.0;

// A launch or shooting angle beyond vertical is no shot.
constexpr double kMaxElevationDegrees = 90.0;

// The shortest text that reads back as the value, in the exponent form
// where that is shorter (1e+308).
std::string shown(double value) {
  if (std::isnan(value)) return "NaN";
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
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
    origin += shown(part.value) + " from " + part.source.text();
  }
  if (!origin.empty()) origin += ")";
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
  }
  return false;
}

Result<Unit, Stop> check_shot(const std::vector<ShotValue>& values) {
  for (const ShotValue& v : values) {
    if (!v.value || meets(*v.value, v.rule)) continue;
    return make_err(Stop::with_line("Error: " + v.what + " must be " + std::string(rule_text(v.rule)) + "; got " +
                                    shown(*v.value) + v.origin));
  }
  return Unit{};
}

}  // namespace marvane
