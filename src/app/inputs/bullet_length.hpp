#pragma once

// Bullet-length estimates of the command layer for when no length is
// known: the engine's estimate (a steel-density cylinder of the bullet's
// diameter and mass, held between 2.5 and 6.5 calibers), each with its own
// fallback.

namespace marvane {

/// Length (m) from diameter (m) and mass (kg); 4.5 calibers when diameter
/// or mass is not a positive finite number.
double fallback_bullet_length_m(double diameter, double mass);

/// Length (inches) from caliber (in) and weight (gr), for the BC5D ladder
/// report; 3.5 calibers when no estimate can be made.
double bc5d_estimated_length_in(double caliber_in, double weight_grains);

}  // namespace marvane
