#pragma once

// The run's unit system at the input edge: defaults and plausibility ranges
// of the air temperature and pressure, and the conversion of typed values
// (fps or m/s, grains or grams, inches or mm, yards or metres, mph or m/s,
// °F or °C, inHg or hPa, feet or metres) to the engine's units.

#include <optional>
#include <string>
#include <string_view>

#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

class UnitConverter {
 public:
  explicit UnitConverter(UnitSystem system) : system_(system) {}

  UnitSystem system() const { return system_; }
  bool imperial() const { return system_ == UnitSystem::Imperial; }

  /// 59 °F or 15 °C; 29.92 inHg or 1013.25 hPa.
  double default_temperature() const;
  double default_pressure() const;

  /// Air temperature in °F or °C: the default when absent, else the value
  /// itself when it lies in -148..392 °F / -100..200 °C. Same units back.
  Result<double, std::string> resolve_temperature(std::optional<double> value) const;
  /// Air pressure in inHg or hPa: the default when absent, else the value
  /// itself when it lies in 8..33 inHg / 250..1100 hPa. Same units back.
  Result<double, std::string> resolve_pressure(std::optional<double> value) const;

  /// The same range checks for a value from any source: the value back, or
  /// "<what> <value> F<origin> is out of range (expected …)", where `what`
  /// is the flag (or the value's name) and `origin` names a source other
  /// than the flag (" from column TEMP of …"; empty for a flag).
  Result<double, std::string> check_temperature(double value, std::string_view what,
                                                std::string_view origin = {}) const;
  Result<double, std::string> check_pressure(double value, std::string_view what,
                                             std::string_view origin = {}) const;

  /// Typed value → engine units.
  double velocity_ms(double v) const;      // fps or m/s → m/s
  double mass_kg(double m) const;          // grains or grams → kg
  double length_m(double l) const;         // inches or mm → m
  double distance_m(double d) const;       // yards or metres → m
  double wind_speed_ms(double w) const;    // mph or m/s → m/s
  double temperature_c(double t) const;    // °F or °C → °C
  double pressure_hpa(double p) const;     // inHg or hPa → hPa
  double height_m(double h) const;         // feet or metres → m

  /// Typed value → the imperial units of the correction tables.
  double velocity_fps(double v) const;     // fps or m/s → fps
  double length_in(double l) const;        // inches or mm → inches
  double mass_grains(double m) const;      // grains or grams → grains

  /// Typed value → the imperial units of the dope card.
  double temperature_f(double t) const;    // °F or °C → °F
  double pressure_inhg(double p) const;    // inHg or hPa → inHg
  double height_ft(double h) const;        // feet or metres → feet
  double wind_speed_mph(double w) const;   // mph or m/s → mph

  /// Powder sensitivity per degree: fps per °F or m/s per °C → m/s per °C.
  double powder_sensitivity_ms_per_c(double s) const;

 private:
  UnitSystem system_;
};

}  // namespace marvane
