#pragma once

// Mach-dependent pitch-damping coefficient of a bullet type, and the
// per-run record of its smallest value and of the first transonic Mach.

#include <optional>
#include <string_view>

namespace marvane::pitch_damping {

// Blend of four coefficients given at Mach 0.8 (and below), 1.0, 1.2 and
// 2.0 (and above), linear between those Mach numbers.
double mach_blend(double c_0_8, double c_1_0, double c_1_2, double c_2_0, double mach);

struct PitchDampingCoefficients {
  double subsonic = -0.8;        // Mach 0.8 and below
  double transonic = -0.3;       // Mach 1.0
  double low_supersonic = 0.2;   // Mach 1.2
  double supersonic = -0.5;      // Mach 2.0 and above

  // The row of a bullet type, matched whole after lower-casing; any other
  // name ("default" included) gives the generic row.
  static PitchDampingCoefficients from_bullet_type(std::string_view type_name);

  double at_mach(double mach) const {
    return mach_blend(subsonic, transonic, low_supersonic, supersonic, mach);
  }
};

// What a run records of the pitch damping along its points.
struct PitchDampingRecord {
  std::optional<double> transonic_mach;  // first recorded Mach with 0.8 < M < 1.2
  double min_pitch_damping = 1.0;

  void update(const PitchDampingCoefficients& coefficients, double mach);
};

}  // namespace marvane::pitch_damping
