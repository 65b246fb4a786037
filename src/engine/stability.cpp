#include "engine/stability.hpp"

#include <algorithm>
#include <cmath>

namespace marvane::stability {

namespace {

constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kCylinderDensity = 7600.0;  // kg/m³
constexpr double kMinCalibers = 2.5;
constexpr double kMaxCalibers = 6.5;
constexpr double kMetresPerInch = 0.0254;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kGrainsPerKg = 15432.358352941432;
constexpr double kReferenceVelocityFps = 2800.0;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kMillerConstant = 30.0;
constexpr double kFallbackTwist = 12.0;

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

double estimate_bullet_length_m(double diameter_m, double mass_kg) {
  const double d = diameter_m;
  const double m = mass_kg;
  if (!positive_finite(d) || !positive_finite(m)) return 0.0;
  const double calibers = m / (d * kQuarterPi * d * kCylinderDensity) / d;
  // Both operands are finite here except when d is so small that the
  // quotient overflows to infinity, which the clamp also handles.
  return std::clamp(calibers, kMinCalibers, kMaxCalibers) * d;
}

double default_twist_inches(double diameter_m, double mass_kg, double velocity_ms) {
  const double d = diameter_m;
  const double m = mass_kg;
  const double v = velocity_ms;
  if (!positive_finite(d) || !positive_finite(m) || !positive_finite(v)) return kFallbackTwist;
  const double length = estimate_bullet_length_m(d, m);
  if (!(length > 0.0)) return kFallbackTwist;

  const double d_in = d / kMetresPerInch;
  const double l = length / d;
  const double denominator = 2.0 * (d_in * d_in * d_in) * l * (1.0 + l * l);
  if (!(denominator > 0.0)) return kFallbackTwist;

  const double velocity_factor = std::pow((v * kFeetPerMetre) / kReferenceVelocityFps, kOneThird);
  const double x = (m * kGrainsPerKg) * kMillerConstant * velocity_factor / denominator;
  if (!positive_finite(x)) return kFallbackTwist;
  const double twist = d_in * std::sqrt(x);
  return positive_finite(twist) ? twist : kFallbackTwist;
}

}  // namespace marvane::stability
