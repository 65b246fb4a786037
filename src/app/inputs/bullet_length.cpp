/*
 * Bullet-length fallbacks built on the engine's stability estimates; the BC5D helper converts
 * inches and grains to metres and kilograms, then converts back.
 */
#include "app/inputs/bullet_length.hpp"

#include "common/units.hpp"
#include "engine/stability.hpp"

namespace marvane {

double fallback_bullet_length_m(double diameter, double mass) {
  return stability::length_or_estimate_m(0.0, diameter, mass);
}

double bc5d_estimated_length_in(double caliber_in, double weight_grains) {
  const double estimate =
      stability::estimate_bullet_length_m(caliber_in * units::kMetresPerInch, weight_grains * units::kKgPerGrain);
  // A non-positive estimate falls back to 3.5 calibers, e.g. 1.05 in for a 0.30 in caliber.
  return estimate > 0.0 ? estimate / units::kMetresPerInch : caliber_in * 3.5;
}

}  // namespace marvane
