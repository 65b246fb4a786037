/*
 * Converts values between the run's unit system and the engine's units, picking the direction by
 * imperial(), and supplies and range-checks temperature and pressure. Metric values already in the
 * engine's units pass through unchanged. A missing temperature or pressure takes its unit system's
 * default unchecked, while a given one is checked and refused with a message naming the flag or
 * source.
 */
#include "app/inputs/unit_converter.hpp"

#include "common/number_text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

bool within(double value, double low, double high) {
  // A NaN fails both comparisons and so is refused.
  return value >= low && value <= high;
}

// "<what> <value> <unit><origin> is out of range (expected <range>)".
std::string out_of_range(std::string_view what, double value, std::string_view unit, std::string_view origin,
                         std::string_view expected) {
  // The origin follows the unit with no space, so it must carry its own separator. With what
  // "--temperature", value 400 and unit "F" the text reads "--temperature 400 F is out of range
  // (expected ...)", the value as format_number writes it.
  std::string text(what);
  text.append(" ").append(format_number(value)).append(" ").append(unit).append(origin);
  text.append(" is out of range (expected ").append(expected).append(")");
  return text;
}

}  // namespace

// Sea-level standard atmosphere in each unit system; the imperial pair matches TrajectoryMerge's
// defaults.
double UnitConverter::default_temperature() const { return imperial() ? 59.0 : 15.0; }
double UnitConverter::default_pressure() const { return imperial() ? 29.92 : 1013.25; }

// The given value is checked under the flag's name with the default origin.
Result<double, std::string> UnitConverter::resolve_temperature(std::optional<double> value) const {
  if (!value) return default_temperature();
  return check_temperature(*value, "--temperature");
}

Result<double, std::string> UnitConverter::resolve_pressure(std::optional<double> value) const {
  if (!value) return default_pressure();
  return check_pressure(*value, "--pressure");
}

Result<double, std::string> UnitConverter::check_temperature(double t, std::string_view what,
                                                             std::string_view origin) const {
  // Both bounds are inclusive, and -148..392 °F is exactly -100..200 °C, so both systems accept
  // the same physical range.
  if (imperial()) {
    if (within(t, -148.0, 392.0)) return t;
    return make_err(out_of_range(what, t, "F", origin, "~-148..392 F for imperial units"));
  }
  if (within(t, -100.0, 200.0)) return t;
  return make_err(out_of_range(what, t, "C", origin, "~-100..200 C for metric units"));
}

Result<double, std::string> UnitConverter::check_pressure(double p, std::string_view what,
                                                          std::string_view origin) const {
  if (imperial()) {
    if (within(p, 8.0, 33.0)) return p;
    return make_err(out_of_range(what, p, "inHg", origin, "~8..33 inHg for imperial units"));
  }
  // These limits differ slightly from the imperial ones after conversion, since 8 inHg is about
  // 271 hPa.
  if (within(p, 250.0, 1100.0)) return p;
  return make_err(out_of_range(what, p, "hPa", origin, "~250..1100 hPa for metric units"));
}

// Metric mass and length still scale, because the run gives grams and millimetres; for example,
// 2800 fps becomes 853.44 m/s.
double UnitConverter::velocity_ms(double v) const { return imperial() ? v * units::kMetresPerFoot : v; }
double UnitConverter::mass_kg(double m) const {
  return imperial() ? m * units::kKgPerGrain : m * units::kKgPerGram;
}
double UnitConverter::length_m(double l) const {
  return imperial() ? l * units::kMetresPerInch : l * units::kMetresPerMillimetre;
}
double UnitConverter::distance_m(double d) const { return imperial() ? d * units::kMetresPerYard : d; }
double UnitConverter::wind_speed_ms(double w) const {
  return imperial() ? w * units::kMetresPerSecondPerMph : w;
}
double UnitConverter::temperature_c(double t) const {
  return imperial() ? units::celsius_from_fahrenheit(t) : t;
}
double UnitConverter::pressure_hpa(double p) const { return imperial() ? p * units::kHpaPerInHg : p; }
double UnitConverter::height_m(double h) const { return imperial() ? h * units::kMetresPerFoot : h; }

// The reverse direction feeds the correction tables and dope card, which work in imperial units;
// for example, 853.44 m/s becomes 2800 fps.
double UnitConverter::velocity_fps(double v) const { return imperial() ? v : v / units::kMetresPerFoot; }
double UnitConverter::length_in(double l) const { return imperial() ? l : l / units::kMillimetresPerInch; }
double UnitConverter::mass_grains(double m) const { return imperial() ? m : m * units::kGrainsPerGram; }

double UnitConverter::temperature_f(double t) const {
  return imperial() ? t : units::fahrenheit_from_celsius(t);
}
double UnitConverter::pressure_inhg(double p) const { return imperial() ? p : p / units::kHpaPerInHg; }
double UnitConverter::height_ft(double h) const { return imperial() ? h : h / units::kMetresPerFoot; }
double UnitConverter::wind_speed_mph(double w) const {
  return imperial() ? w : w / units::kMetresPerSecondPerMph;
}

// Converts fps per °F to m/s per °C, so 1.0 becomes about 0.549.
double UnitConverter::powder_sensitivity_ms_per_c(double s) const {
  return imperial() ? s * units::kMetresPerFoot / units::kCelsiusDegreesPerFahrenheitDegree : s;
}

}  // namespace marvane
