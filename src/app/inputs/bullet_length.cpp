#include "app/inputs/bullet_length.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/units.hpp"

namespace marvane {

double fallback_bullet_length_m(double diameter, double mass) {
  // TODO(merge): call engine stability
  double length = 0.0;
  if (std::isfinite(diameter) && std::isfinite(mass) && diameter > 0.0 && mass > 0.0) {
    double cylinder_length = mass / (std::numbers::pi / 4.0 * diameter * diameter * 7600.0);
    length = std::clamp(cylinder_length / diameter, 2.5, 6.5) * diameter;
  }
  return length > 0.0 ? length : 4.5 * diameter;
}

double bc5d_estimated_length_in(double caliber_in, double weight_grains) {
  // TODO(merge): call engine stability
  const double fallback = caliber_in * 3.5;
  const double d = caliber_in * units::kMetresPerInch;
  const double m = weight_grains * units::kKgPerGrain;
  if (!std::isfinite(d) || !std::isfinite(m) || d <= 0.0 || m <= 0.0) return fallback;
  // Calibers of a cylinder of density 7600 kg/m³ with this diameter and mass.
  double calibers = m / (d * d * (std::numbers::pi / 4.0) * 7600.0) / d;
  calibers = std::clamp(calibers, 2.5, 6.5);
  const double length = d * calibers / units::kMetresPerInch;
  return length > 0.0 ? length : fallback;
}

}  // namespace marvane
