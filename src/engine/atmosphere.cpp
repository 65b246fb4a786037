/*
 * Computes moist-air density by the CIPM-2007 formula and the speed of sound from temperature,
 * pressure and humidity. moist_air converts the inputs to SI units, clamps humidity to 0–100 % and
 * derives the vapor mole fraction from the saturation curve. density_of and calculate_atmosphere
 * both work from that one result. resolve_station_conditions replaces sea-level standard values
 * with the standard layer's values for the altitude.
 */
#include "engine/atmosphere.hpp"

#include <algorithm>
#include <cmath>

#include "common/units.hpp"

namespace marvane::atmosphere {

namespace {

using units::kKelvinAtZeroCelsius;
using units::kPascalsPerHectopascal;
using units::kPercentPerFraction;

// Lowest temperature given to the saturation curve; colder air is evaluated as if it were at this
// temperature.
constexpr double kMinVaporTemperature = 173.15;  // K

// Wagner-Pruss (IAPWS-95) saturation curve.
constexpr double kCriticalTemperature = 647.096;  // K
// In hPa; saturation_vapor_pressure multiplies its result by 100, so it returns Pa, the unit
// moist_air divides by.
constexpr double kCriticalPressureHpa = 220640.0;
constexpr double kW1 = -7.85951783;
constexpr double kW2 = 1.84408259;
constexpr double kW3 = -11.7866497;
constexpr double kW4 = 22.6807411;
constexpr double kW5 = -15.9618719;
constexpr double kW6 = 1.80122502;

// CIPM-2007 compressibility coefficients.
constexpr double kA0 = 1.58123e-6;
constexpr double kA1 = -2.9331e-8;
constexpr double kA2 = 1.1043e-10;
constexpr double kB0 = 5.707e-6;
constexpr double kB1 = -2.051e-8;
constexpr double kC0 = 1.9898e-4;
constexpr double kC1 = -2.376e-6;
constexpr double kD = 1.83e-11;
constexpr double kE = -7.65e-9;

constexpr double kMolarMassDryAir = 0.02896546;  // kg/mol
constexpr double kGasConstant = 8.314472;        // J/(mol·K)
constexpr double kVaporMassFactor = 0.37804267565576366;  // 1 − Mv/Ma
// A pressure of zero or below is raised to this, so the vapor fraction becomes very large and is
// then capped at 1, with no division by zero.
constexpr double kMinPositiveNormal = 2.2250738585072014e-308;

constexpr double kGammaDryAir = 1.4;
constexpr double kSpecificGasConstant = 287.0531;  // J/(kg·K)
constexpr double kStandardGravity = 9.80665;

// max/min that let a NaN first operand through, so NaN inputs propagate
// into the results instead of being replaced by a bound.
inline double nan_max(double a, double b) { return (a < b) ? b : a; }
inline double nan_min(double a, double b) { return (b < a) ? b : a; }

// The quantities density and speed of sound share.
struct MoistAir {
  double kelvin;         // unclamped
  double vapor_kelvin;   // clamped at 173.15 K
  double pressure_pa;    // floored at the smallest normal double
  double vapor_fraction;
};

MoistAir moist_air(double temperature_c, double pressure_hpa, double humidity_percent) {
  const double t_k = temperature_c + kKelvinAtZeroCelsius;
  const double p = pressure_hpa * kPascalsPerHectopascal;
  double h = humidity_percent;
  // NaN humidity fails both tests and so propagates into the results.
  if (h < 0.0) h = 0.0;
  if (h > 100.0) h = 100.0;
  const double rh = h / kPercentPerFraction;
  const double f = 1.00062 + 3.14e-8 * p + 5.6e-7 * (temperature_c * temperature_c);
  const double p_s = nan_max(p, kMinPositiveNormal);
  const double ts = nan_max(t_k, kMinVaporTemperature);
  // At 100 % humidity, 20 °C and 1013.25 hPa this is about 2339 × 1.004 / 101325 ≈ 0.023; the cap
  // keeps vapor from exceeding the whole gas.
  const double xv = nan_min(rh * f * saturation_vapor_pressure(t_k) / p_s, 1.0);
  return {t_k, ts, p_s, xv};
}

double density_of(const MoistAir& air) {
  const double ts = air.vapor_kelvin;
  const double tc = ts - kKelvinAtZeroCelsius;
  const double xv = air.vapor_fraction;
  // The compressibility Z is evaluated at the clamped vapor temperature, while the ideal-gas
  // quotient below uses the unclamped Kelvin.
  const double p_over_t = air.pressure_pa / ts;
  const double z = 1.0 -
                   p_over_t * (kA0 + kA1 * tc + kA2 * (tc * tc) + (kB0 + kB1 * tc) * xv +
                               (kC0 + kC1 * tc) * (xv * xv)) +
                   (p_over_t * p_over_t) * (kD + kE * (xv * xv));
  // Water vapor is lighter than dry air, so density falls as the vapor fraction rises.
  return (air.pressure_pa * kMolarMassDryAir / (air.kelvin * z * kGasConstant)) *
         (1.0 - kVaporMassFactor * xv);
}

}  // namespace

const StandardLayer& standard_layer_for(double altitude) {
  // Scans from the top layer down and returns the highest layer whose base is at or below the
  // altitude; lower altitudes and NaN fall back to layer 0.
  for (std::size_t i = STANDARD_ATMOSPHERE_LAYERS.size(); i-- > 1;) {
    if (altitude >= STANDARD_ATMOSPHERE_LAYERS[i].base_altitude) return STANDARD_ATMOSPHERE_LAYERS[i];
  }
  return STANDARD_ATMOSPHERE_LAYERS[0];
}

double saturation_vapor_pressure(double temperature_k) {
  const double ts = nan_max(temperature_k, kMinVaporTemperature);
  const double tau = 1.0 - ts / kCriticalTemperature;
  const double s = kW1 * tau + kW2 * std::pow(tau, 1.5) + kW3 * std::pow(tau, 3.0) +
                   kW4 * std::pow(tau, 3.5) + kW5 * std::pow(tau, 4.0) + kW6 * std::pow(tau, 7.5);
  return kCriticalPressureHpa * std::exp((kCriticalTemperature / ts) * s) * kPascalsPerHectopascal;
}

double cipm_air_density(double temperature_c, double pressure_hpa, double humidity_percent) {
  return density_of(moist_air(temperature_c, pressure_hpa, humidity_percent));
}

Atmosphere calculate_atmosphere(double temperature_c, double pressure_hpa, double humidity_percent) {
  const MoistAir air = moist_air(temperature_c, pressure_hpa, humidity_percent);
  const double density = density_of(air);
  // Humidity lowers the heat-capacity ratio and raises the gas constant; the speed of sound is
  // sqrt(T·γ·R) with the unclamped temperature.
  const double gamma = kGammaDryAir * (1.0 - 0.062 * air.vapor_fraction);
  const double r = kSpecificGasConstant * (1.0 + 0.378 * air.vapor_fraction);
  const double c = std::sqrt(air.kelvin * gamma * r);
  return {density, c};
}

StationValues resolve_station_conditions(double temperature_c, double pressure_hpa, double altitude_m,
                                         bool temperature_given, bool pressure_given) {
  // A value counts as a default only when it was not given and lies within 0.1 °C of 15 °C or 0.5
  // hPa of 1013.25 hPa; within 1 m of sea level, or with a NaN altitude, nothing is replaced.
  const bool far = std::fabs(altitude_m) > 1.0;
  const bool replace_t = far && !temperature_given && std::fabs(temperature_c - 15.0) < 0.1;
  const bool replace_p = far && !pressure_given && std::fabs(pressure_hpa - 1013.25) < 0.5;
  if (!replace_t && !replace_p) return {temperature_c, pressure_hpa};

  // far implies a number, so the clamp below never sees NaN.
  const double h = std::clamp(altitude_m, 0.0, 84000.0);
  const StandardLayer& layer = standard_layer_for(h);
  const double dh = h - layer.base_altitude;
  const double t_std = layer.base_temperature + dh * layer.lapse_rate;
  double p_std;
  // Layers with no lapse rate use the exponential barometric form, because the power form's
  // exponent would divide by zero.
  if (std::fabs(layer.lapse_rate) < 1e-10) {
    p_std = layer.base_pressure *
            std::exp(dh * (-kStandardGravity) / (layer.base_temperature * kSpecificGasConstant));
  } else {
    p_std = layer.base_pressure * std::pow(t_std / layer.base_temperature,
                                           -kStandardGravity / (layer.lapse_rate * kSpecificGasConstant));
  }
  // Layer values are in K and Pa and are converted back to °C and hPa; only the fields chosen for
  // replacement change.
  return {replace_t ? t_std - kKelvinAtZeroCelsius : temperature_c,
          replace_p ? p_std / kPascalsPerHectopascal : pressure_hpa};
}

}  // namespace marvane::atmosphere
