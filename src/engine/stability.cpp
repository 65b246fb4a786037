/*
 * Implements Miller's stability rule and the helpers built on it. static_stability_factor is the
 * core, and stability_factor multiplies it by the velocity and air corrections. min_twist_for_sg
 * searches twists by calling stability_factor repeatedly, and default_twist_inches solves the same
 * rule in closed form for an Sg of 2 using estimate_bullet_length_m. length_or_estimate_m chooses
 * between a given length, the estimate and a fixed 4.5-caliber fallback.
 */
#include "engine/stability.hpp"

#include <algorithm>
#include <cmath>

#include "common/units.hpp"

namespace marvane::stability {

namespace {

constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kCylinderDensity = 7600.0;  // kg/m³
constexpr double kMinCalibers = 2.5;
constexpr double kMaxCalibers = 6.5;
constexpr double kFallbackCalibers = 4.5;
constexpr double kReferenceVelocityFps = 2800.0;
constexpr double kReferenceKelvin = 288.15;
constexpr double kReferencePressureHpa = 1013.25;
constexpr double kOneThird = 1.0 / 3.0;  // the same double as 0.3333333333333333
constexpr double kMillerConstant = 30.0;
constexpr double kDefaultTwistSg = 2.0;
constexpr double kFallbackTwist = 12.0;

// Bisection of the minimum twist.
constexpr double kSlowestTwist = 40.0;  // in/turn
constexpr double kFastestTwist = 1.0;   // in/turn
constexpr int kTwistSearchSteps = 100;
constexpr double kTwistSearchTolerance = 0.001;

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

std::optional<double> static_stability_factor(const MillerBullet& bullet) {
  const double d = bullet.diameter_inches;
  if (d == 0.0 || bullet.length_inches == 0.0 || bullet.twist_inches == 0.0) return std::nullopt;
  const double t = bullet.twist_inches / d;
  const double l = bullet.length_inches / d;
  // Example: a 168 gr, 0.308 in bullet, 1.24 in long, with a 12 in twist gives t ≈ 38.96, l ≈
  // 4.03, shape ≈ 3073 and Sg ≈ 1.64.
  const double shape = d * d * d * (t * t) * l * (1.0 + l * l);
  if (shape == 0.0) return std::nullopt;
  return kMillerConstant * bullet.mass_grains / shape;
}

double velocity_correction(double velocity_fps) {
  return std::pow(velocity_fps / kReferenceVelocityFps, kOneThird);
}

double air_correction(const MillerAir& air) {
  return ((air.temperature_c + units::kKelvinAtZeroCelsius) / kReferenceKelvin) *
         (kReferencePressureHpa / air.pressure_hpa);
}

std::optional<double> stability_factor(const MillerBullet& bullet, double velocity_fps,
                                       const std::optional<MillerAir>& air) {
  const std::optional<double> sg = static_stability_factor(bullet);
  if (!sg) return std::nullopt;
  const double moving = *sg * velocity_correction(velocity_fps);
  return air ? moving * air_correction(*air) : moving;
}

double min_twist_for_sg(const MillerBullet& bullet, double velocity_fps,
                        const std::optional<MillerAir>& air, double target_sg) {
  double lo = kFastestTwist;
  double hi = kSlowestTwist;
  MillerBullet trial = bullet;
  for (int step = 0; step < kTwistSearchSteps; ++step) {
    const double mid = (lo + hi) / 2.0;
    trial.twist_inches = mid;
    const double sg = stability_factor(trial, velocity_fps, air).value_or(0.0);
    // A faster twist (smaller number) is more stable.
    if (sg > target_sg) {
      // An Sg above the target means mid could be slower, so the lower bound moves up toward 40;
      // otherwise hi comes down toward 1.
      lo = mid;
    } else {
      hi = mid;
    }
    // The tolerance test uses the factor at mid, but the value returned is the midpoint of the
    // bracket after it was narrowed.
    if (std::fabs(sg - target_sg) < kTwistSearchTolerance) break;
  }
  return (lo + hi) / 2.0;
}

double estimate_bullet_length_m(double diameter_m, double mass_kg) {
  const double d = diameter_m;
  const double m = mass_kg;
  if (!positive_finite(d) || !positive_finite(m)) return 0.0;
  // Calibers of a solid cylinder: m / (π/4 · d² · ρ) / d. For d = 0.00762 m and m = 0.01 kg this
  // is about 3.79 calibers, so the length is about 0.0289 m, inside the clamp.
  const double calibers = m / (d * kQuarterPi * d * kCylinderDensity) / d;
  // Both operands are finite here except when d is so small that the
  // quotient overflows to infinity, which the clamp also handles.
  return std::clamp(calibers, kMinCalibers, kMaxCalibers) * d;
}

double length_or_estimate_m(double length_m, double diameter_m, double mass_kg) {
  if (length_m > 0.0) return length_m;
  const double estimate = estimate_bullet_length_m(diameter_m, mass_kg);
  // The estimate is 0 only for a non-positive or non-finite diameter or mass; in that case this
  // returns 4.5 times the diameter as given.
  return estimate > 0.0 ? estimate : kFallbackCalibers * diameter_m;
}

double default_twist_inches(double diameter_m, double mass_kg, double velocity_ms) {
  const double d = diameter_m;
  const double m = mass_kg;
  const double v = velocity_ms;
  if (!positive_finite(d) || !positive_finite(m) || !positive_finite(v)) return kFallbackTwist;
  const double length = estimate_bullet_length_m(d, m);
  if (!(length > 0.0)) return kFallbackTwist;

  // Miller's rule solved for the twist in calibers: t² = 30·m·f / (Sg·d³·l·(1 + l²)).
  const double d_in = d / units::kMetresPerInch;
  const double l = length / d;
  const double denominator = kDefaultTwistSg * (d_in * d_in * d_in) * l * (1.0 + l * l);
  if (!(denominator > 0.0)) return kFallbackTwist;

  const double f = velocity_correction(v * units::kFpsPerMetrePerSecond);
  const double x = (m * units::kGrainsPerKg) * kMillerConstant * f / denominator;
  if (!positive_finite(x)) return kFallbackTwist;
  // x is the squared twist in calibers, so its root times the diameter in inches gives inches per
  // turn.
  const double twist = d_in * std::sqrt(x);
  return positive_finite(twist) ? twist : kFallbackTwist;
}

}  // namespace marvane::stability
