/*
 * Computes how far a bullet's spin has decayed after a given flight time. The result is an
 * exponential in time, scaled by a form term, the speed and the mass, and clamped to [0.5, 1].
 */
#include "engine/spin_decay.hpp"

#include <cmath>
#include <numbers>

namespace marvane::spin_decay {

namespace {

constexpr double kFormReference = 1.2578936984973532;  // π × 0.308 × 1.3
constexpr double kSlowDecay = 0.025;
constexpr double kFastDecay = 0.04;
constexpr double kReferenceVelocity = 850.0;  // m/s
constexpr double kReferenceMass = 175.0;      // grains

}  // namespace

double calculate_spin_decay_correction_factor(const std::optional<SpinDecayParameters>& parameters,
                                              double time, double velocity, double mass,
                                              double diameter, double length) {
  if (!(time > 0.0)) {
    return 1.0;
  }
  // The form term is 1 for a 0.308 in by 1.3 in bullet and grows as the square root of diameter ×
  // length; a missing dimension uses 1.
  const double form = (diameter > 0.0 && length > 0.0)
                          ? std::sqrt(diameter * std::numbers::pi * length / kFormReference)
                          : 1.0;
  const double k =
      (parameters && parameters->decay_selector < 1.0) ? kSlowDecay : kFastDecay;
  const double factor =
      std::exp(form * ((velocity / kReferenceVelocity) * (-k * std::sqrt(kReferenceMass / mass))) *
               time);
  // fmax/fmin keep the factor inside [0.5, 1] even when it is not a number.
  return std::fmin(std::fmax(factor, 0.5), 1.0);
}

}  // namespace marvane::spin_decay
