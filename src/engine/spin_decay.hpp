#pragma once

// Decay of the bullet's spin over its flight, as a factor on the spin drift.

#include <optional>

namespace marvane::spin_decay {

// Spin-decay model parameters; only decay_selector is read: below 1.0 it
// selects the slow decay constant (0.025), otherwise the fast one (0.04).
struct SpinDecayParameters {
  double skin_friction_coefficient = 0.0;
  double roll_damping_coefficient = 0.0;
  double decay_selector = 0.0;
};

// Factor in [0.5, 1] by which the spin has decayed after `time` seconds;
// 1 at time 0 (or a time that is not a number). Velocity in m/s, mass in
// grains, diameter and length in inches.
double calculate_spin_decay_correction_factor(const std::optional<SpinDecayParameters>& parameters,
                                              double time, double velocity, double mass,
                                              double diameter, double length);

}  // namespace marvane::spin_decay
