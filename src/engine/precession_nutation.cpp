/*
 * Steps a spinning bullet's yaw through one time step as the sum of a slow precession mode and a
 * fast nutation mode. The Miller static stability factor, computed from the mass, size and the
 * twist implied by spin and speed, decides whether the two modes exist; below gyroscopic stability
 * both frequencies stay 0. The phases advance by the step, while the nutation amplitude decays
 * with the absolute flight time. The pitch rate is integrated on its own against an aerodynamic
 * damping moment.
 */
#include "engine/precession_nutation.hpp"

#include <cmath>
#include <numbers>

#include "common/units.hpp"
#include "engine/pitch_damping.hpp"
#include "engine/stability.hpp"

namespace marvane::precession_nutation {

namespace {

using units::kKgPerGrain;
using units::kMetresPerInch;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPrecessionAmplitude = 0.001;  // rad
constexpr double kNutationStart = 0.001;        // rad
constexpr double kNutationCap = 0.1;            // rad

}  // namespace

AngularMotionState calculate_combined_angular_motion(const AngularMotionParams& p,
                                                     const AngularMotionState& s,
                                                     double time, double step) {
  // These three values are divisors below; when any is zero the state is returned unchanged
  // instead of producing infinities.
  if (p.transverse_inertia == 0.0 || p.velocity == 0.0 || p.length == 0.0) {
    return s;
  }

  // Twist implied by the spin and the forward speed, in inches per turn.
  const double twist_in =
      std::fabs(p.spin_rate) > 1e-9 ? std::fabs(p.velocity * kTwoPi / p.spin_rate) / kMetresPerInch
                                    : 0.0;

  // Miller's static stability factor, without velocity or air correction.
  stability::MillerBullet bullet;
  bullet.mass_grains = p.mass / kKgPerGrain;
  bullet.diameter_inches = p.diameter / kMetresPerInch;
  bullet.length_inches = p.length / kMetresPerInch;
  bullet.twist_inches = twist_in;
  double sg = 0.0;
  if (bullet.length_inches > 0.0 && bullet.diameter_inches > 0.0 && bullet.mass_grains > 0.0 &&
      twist_in > 0.0) {
    sg = stability::static_stability_factor(bullet).value_or(0.0);
  }
  const bool gyroscopic = sg > 1.0;

  double fast = 0.0;
  double slow = 0.0;
  double amplitude = 0.0;
  if (gyroscopic) {
    // q is real only for sg > 1. With sg = 4, q ≈ 0.866, so fast ≈ 1.866 and slow ≈ 0.134 times
    // the base rate.
    const double q = std::sqrt(1.0 - 1.0 / sg);
    const double base = p.spin_rate * p.axial_inertia / (2.0 * p.transverse_inertia);
    fast = (1.0 + q) * base;
    slow = (1.0 - q) * base;
    if (p.spin_rate != 0.0 && fast != 0.0) {
      // The amplitude starts at 0.001 rad at time 0 and decays exponentially at damping_rate times
      // the fast frequency, never above 0.1 rad.
      amplitude = std::fmin(kNutationStart * std::exp(-p.damping_rate * fast * time), kNutationCap);
    }
  }

  const double precession = s.precession_phase + slow * step;
  const double nutation = s.nutation_phase + fast * step;

  double moment = 0.0;
  if (s.pitch_rate != 0.0) {
    const double c = pitch_damping::mach_blend(p.pitch_damping_coefficient, -0.3, 0.2, -0.5, p.mach);
    const double radius = 0.5 * p.diameter;
    moment = (p.diameter * s.pitch_rate / p.velocity) * c * p.diameter * std::numbers::pi *
             (radius * radius) * (p.velocity * p.velocity) * 0.5 * p.air_density;
  }
  // The rate is updated first and the angle then uses the new rate, so each step is semi-implicit
  // Euler.
  const double rate = s.pitch_rate + (moment / p.transverse_inertia) * step;

  AngularMotionState next;
  next.pitch_angle = s.pitch_angle + rate * step;
  next.yaw_angle = kPrecessionAmplitude * std::cos(precession) + amplitude * std::sin(nutation);
  next.pitch_rate = rate;
  next.yaw_rate = -kPrecessionAmplitude * slow * std::sin(precession) +
                  fast * amplitude * std::cos(nutation);
  next.precession_phase = precession;
  next.nutation_phase = nutation;
  return next;
}

}  // namespace marvane::precession_nutation
