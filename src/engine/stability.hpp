#pragma once

// Gyroscopic stability by Miller's rule, the bullet-length estimate, and the
// barrel twists the rule asks for.
//
// Miller's rule works in grains, inches, calibers and feet per second:
//   Sg = 30·m / (d³·t²·l·(1 + l²)) × (v / 2800)^(1/3) × ((T + 273.15) / 288.15) × (1013.25 / P)
// with m the mass (gr), d the diameter (in), t the twist and l the length in
// calibers, v the velocity (fps), T (°C) and P (hPa) the air. The first
// factor is the static factor; the other two are the velocity and the
// air-density corrections.

#include <optional>

namespace marvane::stability {

/// A bullet in its barrel, in the units of Miller's rule. The twist's sign
/// (the hand of the rifling) does not change the factor.
struct MillerBullet {
  double mass_grains = 0.0;
  double diameter_inches = 0.0;
  double length_inches = 0.0;
  double twist_inches = 0.0;  ///< inches per turn
};

/// The air of the density correction: station temperature and pressure.
struct MillerAir {
  double temperature_c = 15.0;
  double pressure_hpa = 1013.25;
};

/// Miller's static stability factor 30·m / (d³·t²·l·(1 + l²)), with
/// t = twist / d and l = length / d in calibers and the shape term
/// multiplied as ((d·d·d)·(t·t))·l·(1 + l·l). Absent when the diameter, the
/// length or the twist is 0, or the shape term is 0: the rule has no value
/// there. Other values (negative, infinite, NaN) are computed as given;
/// callers check their own preconditions.
std::optional<double> static_stability_factor(const MillerBullet& bullet);

/// The velocity correction (v / 2800 fps)^(1/3), the root taken as a power
/// with the exponent 1/3 rounded to a double.
double velocity_correction(double velocity_fps);

/// The air-density correction ((T + 273.15) / 288.15) · (1013.25 / P),
/// 1 in the reference air of 15 °C and 1013.25 hPa.
double air_correction(const MillerAir& air);

/// Miller's stability factor corrected for the velocity and, when `air` is
/// given, for the air: static × velocity correction × air correction, in
/// this order. Absent where the static factor is.
std::optional<double> stability_factor(const MillerBullet& bullet, double velocity_fps,
                                       const std::optional<MillerAir>& air);

/// The slowest twist (inches per turn) that still gives a stability factor
/// above `target_sg`, by bisection over 1..40 in: at most 100 steps of
/// mid = (lo + hi) / 2, moving lo up while Sg(mid) > target and hi down
/// otherwise (an absent or NaN factor counts as 0), until |Sg(mid) − target|
/// < 0.001; the answer is the middle of the bracket just narrowed. The
/// bullet's own twist is ignored. A bullet more stable than the target even
/// at 40 in gives a value just under 40, one below it even at 1 in a value
/// just over 1.
double min_twist_for_sg(const MillerBullet& bullet, double velocity_fps,
                        const std::optional<MillerAir>& air, double target_sg);

/// Length (m) of a solid cylinder of density 7600 kg/m³ with the bullet's
/// diameter (m) and mass (kg), kept between 2.5 and 6.5 calibers; 0.0 when the
/// diameter or mass is not a positive finite number.
double estimate_bullet_length_m(double diameter_m, double mass_kg);

/// The length (m) the spin models work with: `length_m` when above 0, else
/// the estimate from diameter and mass when there is one, else 4.5 calibers.
double length_or_estimate_m(double length_m, double diameter_m, double mass_kg);

/// Twist (inches per turn, unrounded) for a Miller stability factor of 2 at
/// the muzzle velocity (m/s), with the estimated length and no air
/// correction; 12.0 when an input is not a positive finite number or no
/// twist can be computed.
double default_twist_inches(double diameter_m, double mass_kg, double velocity_ms);

}  // namespace marvane::stability
