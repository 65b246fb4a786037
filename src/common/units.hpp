#pragma once

// Every unit conversion factor of marvane, each written once.
//
// The exact factors are the legal definitions (yard, foot, inch, grain, mph).
// A factor kAPerB turns B into A by multiplying (kMetresPerInch × inches)
// and A into B by dividing; each caller keeps the operation its formula was
// written with, since multiplying by a reciprocal does not round like
// dividing.
// Several conversions use a rounded reciprocal instead of dividing by an exact
// factor (m/s to fps × 3.28084, metres to inches × 39.3701, …); those rounded
// factors are part of the published results, so each keeps its own name and
// value and must not be replaced by the exact reciprocal.

#include <numbers>

namespace marvane::units {

// --- Exact definitions -------------------------------------------------------
inline constexpr double kMetresPerYard = 0.9144;
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kKgPerGrain = 6.479891e-5;
inline constexpr double kMetresPerSecondPerMph = 0.44704;
inline constexpr double kGrainsPerPound = 7000.0;
inline constexpr double kMetresPerMillimetre = 0.001;
/// millimetres per metre, for the lengths that are divided down to metres.
inline constexpr double kMillimetresPerMetre = 1000.0;
inline constexpr double kKgPerGram = 0.001;
/// kilograms → grams by multiplying.
inline constexpr double kGramsPerKg = 1000.0;
inline constexpr double kKmhPerMetrePerSecond = 3.6;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kCentimetresPerMetre = 100.0;
inline constexpr double kMetresPerCentimetre = 0.01;
/// grams per grain (the exact kKgPerGrain in grams, written out).
inline constexpr double kGramsPerGrain = 0.06479891;
inline constexpr double kKmhPerMph = 1.609344;
inline constexpr double kInchesPerFoot = 12.0;
/// Caliber keys count thousandths of an inch (0.308 in → 308).
inline constexpr double kThousandthsPerInch = 1000.0;
inline constexpr double kPascalsPerHectopascal = 100.0;
/// Relative humidity: percent per unit fraction.
inline constexpr double kPercentPerFraction = 100.0;
inline constexpr double kYardsPerMile = 1760.0;
inline constexpr double kSecondsPerHour = 3600.0;
/// PDF page coordinates are in points of 1/72 inch.
inline constexpr double kPointsPerInch = 72.0;

// --- Conventional factors ----------------------------------------------------
inline constexpr double kHpaPerInHg = 33.8639;
inline constexpr double kJoulesPerFootPound = 1.35582;

// --- Rounded reciprocals (kept as published) ----------------------------------
/// m/s → fps in the drag, spin and twist formulas and several reports.
inline constexpr double kFpsPerMetrePerSecond = 3.28084;
/// m/s → fps for BC-band velocities given in m/s.
inline constexpr double kFpsPerMetrePerSecondBands = 3.280839895;
/// fps → m/s for BC-band velocities printed in m/s: the reciprocal of the
/// band factor (0.3048000000012192), not the exact foot.
inline constexpr double kMetresPerSecondPerFpsBands = 1.0 / kFpsPerMetrePerSecondBands;
/// metres → inches.
inline constexpr double kInchesPerMetre = 39.3701;
/// joules → ft·lbf.
inline constexpr double kFootPoundsPerJoule = 0.737562;
/// grams → grains.
inline constexpr double kGrainsPerGram = 15.4324;
/// grams per grain, rounded: metric weights are divided by it for velocity
/// truing and for the remote trajectory request.
inline constexpr double kGramsPerGrainRounded = 0.0647989;
/// kilograms per grain of the local velocity truing.
inline constexpr double kKgPerGrainTruing = 6.47989e-5;
/// kilograms → grains, the double nearest 1 / kKgPerGrain (the default-twist
/// rule multiplies by it where other formulas divide by kKgPerGrain).
inline constexpr double kGrainsPerKg = 15432.358352941432;
/// m/s → mph in the aerodynamic jump's crosswind.
inline constexpr double kMphPerMetrePerSecond = 2.2369362920544;

/// m/s → mph of the remote trajectory request (rounded; the values the
/// service receives depend on it).
inline constexpr double kMphPerMetrePerSecondRemote = 2.23694;

// --- Angles ------------------------------------------------------------------
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
/// Degrees to radians multiplying by π first: rounds differently from
/// `degrees * kRadiansPerDegree`; the wind direction of the sampled table
/// runs is converted this way.
inline constexpr double radians_from_degrees_pi_first(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
/// Minutes of angle per degree.
inline constexpr double kMoaPerDegree = 60.0;
/// MOA per radian used by the come-up, range and wind tables.
inline constexpr double kTableMoaPerRadian = 3438.0;
/// MOA per radian used by the zero command's sight adjustment.
inline constexpr double kZeroMoaPerRadian = 3437.75;
/// MOA per radian of the aerodynamic jump (engine).
inline constexpr double kMoaPerRadian = 3437.7467707849;
/// Milliradians per radian.
inline constexpr double kMilPerRadian = 1000.0;

// --- Temperature ---------------------------------------------------------------
/// Size of one Fahrenheit degree in Celsius degrees (for temperature
/// differences and rates per degree).
inline constexpr double kCelsiusDegreesPerFahrenheitDegree = 5.0 / 9.0;
/// Kelvin at 0 °C: K = °C + this.
inline constexpr double kKelvinAtZeroCelsius = 273.15;
inline constexpr double fahrenheit_from_celsius(double c) { return c * 9.0 / 5.0 + 32.0; }
inline constexpr double celsius_from_fahrenheit(double f) { return (f - 32.0) * 5.0 / 9.0; }

}  // namespace marvane::units
