#pragma once

// Every unit conversion factor of marvane, each written once.
//
// The exact factors are the legal definitions (yard, foot, inch, grain, mph).
// Several conversions use a rounded reciprocal instead of dividing by an exact
// factor (m/s to fps × 3.28084, metres to inches × 39.3701, …); those rounded
// factors are part of the published results, so each keeps its own name and
// value and must not be replaced by the exact reciprocal.

namespace marvane::units {

// --- Exact definitions -------------------------------------------------------
inline constexpr double kMetresPerYard = 0.9144;
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kKgPerGrain = 6.479891e-5;
inline constexpr double kMetresPerSecondPerMph = 0.44704;
inline constexpr double kGrainsPerPound = 7000.0;
inline constexpr double kMetresPerMillimetre = 0.001;
inline constexpr double kKgPerGram = 0.001;
inline constexpr double kKmhPerMetrePerSecond = 3.6;
inline constexpr double kYardsPerMile = 1760.0;
inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kMillimetresPerInch = 25.4;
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
/// metres → inches.
inline constexpr double kInchesPerMetre = 39.3701;
/// joules → ft·lbf.
inline constexpr double kFootPoundsPerJoule = 0.737562;
/// grams → grains.
inline constexpr double kGrainsPerGram = 15.4324;

// --- Angles ------------------------------------------------------------------
/// MOA per radian used by the come-up, range and wind tables.
inline constexpr double kTableMoaPerRadian = 3438.0;
/// MOA per radian used by the zero command's sight adjustment.
inline constexpr double kZeroMoaPerRadian = 3437.75;
/// Milliradians per radian.
inline constexpr double kMilPerRadian = 1000.0;

// --- Temperature ---------------------------------------------------------------
inline constexpr double fahrenheit_from_celsius(double c) { return c * 9.0 / 5.0 + 32.0; }
inline constexpr double celsius_from_fahrenheit(double f) { return (f - 32.0) * 5.0 / 9.0; }

}  // namespace marvane::units
