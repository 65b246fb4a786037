/*
 * Blends four Mach-pointed pitch-damping coefficients into a piecewise-linear curve, picks a
 * bullet type's row of them, and folds each recorded Mach into a run's smallest coefficient and
 * first transonic Mach.
 */
#include "engine/pitch_damping.hpp"

#include <cmath>
#include <string>

#include "common/text.hpp"

namespace marvane::pitch_damping {

// Example: Mach 0.9 gives u = 0.5, the mean of c_0_8 and c_1_0; u is capped at 1, so Mach 2.0 and
// above return c_2_0.
double mach_blend(double c_0_8, double c_1_0, double c_1_2, double c_2_0, double mach) {
  if (mach < 0.8) {
    return c_0_8;
  }
  if (mach < 1.0) {
    const double u = (mach - 0.8) / 0.2;
    return c_1_0 * u + c_0_8 * (1.0 - u);
  }
  if (mach < 1.2) {
    const double u = (mach - 1.0) / 0.2;
    return c_1_2 * u + c_1_0 * (1.0 - u);
  }
  // Mach 1.2 and above; a Mach number that is not a number lands here and
  // takes the supersonic end value (fmin ignores the NaN).
  const double u = std::fmin((mach - 1.2) / 0.8, 1.0);
  return c_2_0 * u + c_1_2 * (1.0 - u);
}

// "VLD" matches vld after lower-casing; any unmatched name returns the struct's default row.
PitchDampingCoefficients PitchDampingCoefficients::from_bullet_type(std::string_view type_name) {
  const std::string name = ascii_lower(type_name);
  if (name == "match_boat_tail") {
    return {-0.9, -0.4, 0.1, -0.6};
  }
  if (name == "match_flat_base") {
    return {-0.7, -0.2, 0.3, -0.4};
  }
  if (name == "hunting") {
    return {-0.6, -0.1, 0.4, -0.3};
  }
  if (name == "vld") {
    return {-1.0, -0.5, -0.1, -0.7};
  }
  if (name == "fmj") {
    return {-0.7, -0.2, 0.2, -0.5};
  }
  return {-0.8, -0.3, 0.2, -0.5};
}

void PitchDampingRecord::update(const PitchDampingCoefficients& coefficients, double mach) {
  // Only the first such Mach is kept; later transonic points leave it unchanged.
  if (!transonic_mach && mach > 0.8 && mach < 1.2) {
    transonic_mach = mach;
  }
  const double c = coefficients.at_mach(mach);
  if (c < min_pitch_damping) {
    min_pitch_damping = c;
  }
}

}  // namespace marvane::pitch_damping
