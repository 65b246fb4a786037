#pragma once

// Moist-air density (CIPM-2007 with the Wagner-Pruss saturation vapour
// pressure), speed of sound, and the ICAO standard atmosphere used to fill
// in station values left at their sea-level defaults.
//
// Units at the interfaces: °C, hPa, relative humidity in percent, metres,
// kg/m³, m/s. Every function is pure and allocation-free.

#include <array>

namespace marvane::atmosphere {

// One layer of the standard atmosphere.
struct StandardLayer {
  double base_altitude;     // m
  double base_temperature;  // K
  double base_pressure;     // Pa
  double lapse_rate;        // K/m
};

inline constexpr std::array<StandardLayer, 7> STANDARD_ATMOSPHERE_LAYERS = {{
    {0.0, 288.15, 101325.0, -0.0065},
    {11000.0, 216.65, 22632.1, 0.0},
    {20000.0, 216.65, 5474.89, 0.001},
    {32000.0, 228.65, 868.02, 0.0028},
    {47000.0, 270.65, 110.91, 0.0},
    {51000.0, 270.65, 66.94, -0.0028},
    {71000.0, 214.65, 3.96, -0.002},
}};

// The layer an altitude (m) falls in: the highest whose base is at or below
// it. Anything below 11000 m, negative and NaN altitudes included, is the
// first layer.
const StandardLayer& standard_layer_for(double altitude);

// Saturation vapour pressure of water over liquid (Pa) at a temperature in K;
// temperatures below 173.15 K are taken as 173.15 K.
double saturation_vapor_pressure(double temperature_k);

// Density of moist air (kg/m³) for °C, hPa and relative humidity in percent.
double cipm_air_density(double temperature_c, double pressure_hpa, double humidity_percent);

struct Atmosphere {
  double density;         // kg/m³
  double speed_of_sound;  // m/s
};

// Density and speed of sound of moist air (°C, hPa, percent).
Atmosphere calculate_atmosphere(double temperature_c, double pressure_hpa, double humidity_percent);

struct StationValues {
  double temperature;  // °C
  double pressure;     // hPa
};

/// Replaces a temperature still within 0.1 of 15 °C, and independently a
/// pressure still within 0.5 of 1013.25 hPa, by the standard-atmosphere
/// value at the altitude, when the station is more than 1 m from sea level.
/// A value marked as given is a measurement and is never replaced, however
/// close to the default it lies.
StationValues resolve_station_conditions(double temperature_c, double pressure_hpa, double altitude_m,
                                         bool temperature_given = false, bool pressure_given = false);

}  // namespace marvane::atmosphere
