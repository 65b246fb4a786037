#pragma once

// Bullet-length estimate and the barrel twist that gives a gyroscopic
// stability factor of 2 by Miller's rule.

namespace marvane::stability {

// Length (m) of a solid cylinder of density 7600 kg/m³ with the bullet's
// diameter (m) and mass (kg), kept between 2.5 and 6.5 calibers; 0.0 when the
// diameter or mass is not a positive finite number.
double estimate_bullet_length_m(double diameter_m, double mass_kg);

// Twist (inches per turn, unrounded) for a Miller stability factor of 2 at
// the muzzle velocity (m/s), with the estimated length; 12.0 when an input
// is not a positive finite number or no twist can be computed.
double default_twist_inches(double diameter_m, double mass_kg, double velocity_ms);

}  // namespace marvane::stability
