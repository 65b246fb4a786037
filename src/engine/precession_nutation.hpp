#pragma once

// Precession and nutation of the bullet's axis: the slow and fast modes of
// the epicyclic motion of a spinning projectile, stepped along the flight.

#include "engine/records.hpp"

namespace marvane::precession_nutation {

// Inputs of one angular-motion step (SI units).
struct AngularMotionParams {
  double mass = 0.0;                       // kg
  double diameter = 0.0;                   // m
  double length = 0.0;                     // m
  double spin_rate = 0.0;                  // rad/s
  double axial_inertia = 0.0;              // kg·m², about the spin axis
  double transverse_inertia = 0.0;         // kg·m², about a transverse axis
  double velocity = 0.0;                   // m/s
  double air_density = 0.0;                // kg/m³
  double mach = 0.0;
  double pitch_damping_coefficient = 0.0;  // at Mach 0.8 and below
  double damping_rate = 0.0;               // decay constant of the nutation amplitude
};

// Advances the angular state by one step of h seconds taken at time t.
AngularMotionState calculate_combined_angular_motion(const AngularMotionParams& params,
                                                     const AngularMotionState& state,
                                                     double time, double step);

}  // namespace marvane::precession_nutation
