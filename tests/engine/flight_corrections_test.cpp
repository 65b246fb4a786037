// Aerodynamic jump, spin drift, pitch damping, precession/nutation and spin
// decay, alone and as driven by the solver.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/pitch_damping.hpp"
#include "engine/precession_nutation.hpp"
#include "engine/spin_decay.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane {
namespace {

// Every solver in these tests runs under these station conditions.
const StationConditions kStandard{15.0, 1013.25, 50.0, 0.0};
// Minutes of angle per radian, 180 · 60 / π.
constexpr double kMoaPerRad = 3437.7467707849;

// Miller's corrected stability factor of the default shot (0.3 in, 154.3 gr,
// 3.79 calibers, 12 in twist, 800 m/s, standard air): about 1.806.
double default_shot_sg() {
  const double d_in = 0.3;
  const double t = 12.0 / d_in;
  const double l = 0.02885270820745592 / 0.00762;
  // Miller's rule is Sg = 30·m / (t²·d³·l·(1 + l²)). m is in grains (0.01 kg / 6.479891e-5 ≈
  // 154.3), d in inches, and t and l in calibers (12 / 0.3 = 40, 0.02885 / 0.00762 ≈ 3.79).
  const double shape = d_in * d_in * d_in * t * t * l * (1.0 + l * l);
  // Velocity factor (fps / 2800)^(1/3): 800 m/s ≈ 2624.7 fps gives about 0.979, turning the static
  // 1.845 into 1.806.
  return std::pow(800.0 * 3.28084 / 2800.0, 1.0 / 3.0) * 30.0 * (0.01 / 6.479891e-5) / shape;
}

TrajectoryResult solve(const BallisticInputs& in, double wind_speed = 0.0, double wind_dir = 0.0,
                       double range = 1000.0) {
  TrajectorySolver solver(in, wind_speed, wind_dir, kStandard);
  solver.max_range = range;
  auto result = solver.solve();
  // EXPECT_TRUE records a failed solve without stopping the test.
  EXPECT_TRUE(result.ok());
  return std::move(result).value();
}

TEST(AerodynamicJump, CrosswindLiftsOrLowersByTwistDirection) {
  EXPECT_NEAR(default_shot_sg(), 1.806, 0.001);
  BallisticInputs in;
  in.enable_aerodynamic_jump = true;
  auto jump_of = [&](double speed, double direction) {
    return TrajectorySolver(in, speed, direction, kStandard).aerodynamic_jump_components();
  };

  // No wind, or a wind from direction 0, has no crosswind component, so the jump and its magnitude
  // are zero.
  for (const auto& [speed, direction] : {std::pair{0.0, 1.0}, std::pair{10.0, 0.0}}) {
    const auto calm = jump_of(speed, direction);
    // When enabled with valid inputs, the components exist even if the jump is zero.
    ASSERT_TRUE(calm);
    EXPECT_EQ(calm->vertical_moa, 0.0);
    EXPECT_EQ(calm->magnitude_rad, 0.0);
  }

  const double l = 0.02885270820745592 / 0.00762;
  // The jump in MOA is (0.01·Sg − 0.0024·l + 0.032) × crosswind in mph, and 10 m/s is about 22.37
  // mph. With Sg ≈ 1.806 and l ≈ 3.79 this is 0.041 × 22.37 ≈ 0.92 MOA.
  const double expected =
      (0.01 * default_shot_sg() - 0.0024 * l + 0.032) * 10.0 * 2.2369362920544;
  const auto right = jump_of(10.0, std::numbers::pi / 2);
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->vertical_moa, expected, 1e-9);
  EXPECT_GT(right->vertical_moa, 0.9);
  // The whole jump is vertical, and the stability ratio comes back as 1.0 for this shot.
  EXPECT_EQ(right->horizontal_moa, 0.0);
  EXPECT_NEAR(right->magnitude_rad, expected / kMoaPerRad, 1e-12);
  EXPECT_EQ(right->stability_ratio, 1.0);

  in.twist_right = false;
  const auto left = jump_of(10.0, std::numbers::pi / 2);
  ASSERT_TRUE(left);
  // A left-hand twist gives exactly the negated jump.
  EXPECT_EQ(left->vertical_moa, -right->vertical_moa);

  // A left-hand twist given as a negative rate works the same.
  in.twist_right = true;
  // With twist_right still set, a rate of −12 yields the same jump as +12, so only the rate's size
  // enters here.
  in.twist_rate = -12.0;
  EXPECT_EQ(jump_of(10.0, std::numbers::pi / 2)->vertical_moa, right->vertical_moa);
}

TEST(AerodynamicJump, WindBandsGiveTheCrosswindOfTheBandAtTheMuzzle) {
  BallisticInputs in;
  in.enable_aerodynamic_jump = true;
  const double from_right = std::numbers::pi / 2;
  const double scalar_jump =
      TrajectorySolver(in, 10.0, from_right, kStandard).aerodynamic_jump_components()->vertical_moa;
  ASSERT_GT(scalar_jump, 0.9);

  struct Case {
    const char* name;
    std::vector<WindSegment> bands;  // km/h, degrees, m
    double scalar_speed;             // m/s, from the right; bands replace it
    double expected;
  };
  // 36 km/h equals the 10 m/s scalar wind, so a 90° band at the muzzle reproduces scalar_jump. The
  // muzzle band replaces the scalar wind entirely, and a 0° band has no crosswind.
  const Case cases[] = {
      {"crosswind band at the muzzle, calm scalar", {{36.0, 90.0, 300.0}, {0.0, 0.0, 1000.0}}, 0.0, scalar_jump},
      {"calm band at the muzzle, windy scalar", {{0.0, 90.0, 300.0}, {36.0, 90.0, 1000.0}}, 10.0, 0.0},
      {"head wind band at the muzzle", {{36.0, 0.0, 1000.0}}, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    TrajectorySolver solver(in, c.scalar_speed, from_right, kStandard);
    solver.wind_segments = WindSegmentState::from_segments(c.bands);
    const auto jump = solver.aerodynamic_jump_components();
    ASSERT_TRUE(jump) << c.name;
    EXPECT_NEAR(jump->vertical_moa, c.expected, 1e-12) << c.name;
  }
}

TEST(AerodynamicJump, AbsentWithoutItsPreconditions) {
  auto absent = [](auto change) {
    BallisticInputs in;
    in.enable_aerodynamic_jump = true;
    change(in);
    return !TrajectorySolver(in, 10.0, 1.0, kStandard).aerodynamic_jump_components();
  };
  EXPECT_TRUE(absent([](BallisticInputs& in) { in.enable_aerodynamic_jump = false; }));
  EXPECT_TRUE(absent([](BallisticInputs& in) { in.bullet_length = 0.0; }));  // not estimated
  EXPECT_TRUE(absent([](BallisticInputs& in) { in.twist_rate = 0.0; }));
  EXPECT_TRUE(absent([](BallisticInputs& in) { in.twist_rate = std::nan(""); }));
  // A negative diameter and an infinite muzzle velocity drop the jump, just as a zero or NaN twist
  // does.
  EXPECT_TRUE(absent([](BallisticInputs& in) { in.bullet_diameter = -0.00762; }));
  EXPECT_TRUE(absent([](BallisticInputs& in) {
    in.muzzle_velocity = std::numeric_limits<double>::infinity();
  }));
  EXPECT_TRUE(absent([](BallisticInputs& in) { in.bullet_mass = 0.0; }));  // Sg 0
  // The unchanged defaults give a jump, so each case above fails only through its one change.
  EXPECT_FALSE(absent([](BallisticInputs&) {}));
}

TEST(AerodynamicJump, RaisesTheLaunchElevation) {
  BallisticInputs in;
  in.enable_aerodynamic_jump = true;
  TrajectorySolver solver(in, 10.0, std::numbers::pi / 2, kStandard);
  // The default shot launches level and 5 m keeps gravity's bend small, so the first point's slope
  // matches the jump angle within 2e-5.
  solver.max_range = 5.0;
  const auto result = solver.solve();
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result->aerodynamic_jump);
  const double elevation = result->aerodynamic_jump->vertical_moa / kMoaPerRad;
  const TrajectoryPoint& p = result->points[1];
  EXPECT_NEAR(p.position.y / p.position.x, std::tan(elevation), 2e-5);
  EXPECT_GT(p.position.y, 0.0);
}

TEST(SpinDrift, AddsTheEmpiricalDriftToPointsAndSamples) {
  BallisticInputs in;
  in.sample_trajectory = true;
  const TrajectoryResult plain = solve(in);
  in.enable_spin_drift = true;
  const TrajectoryResult drifted = solve(in);

  // Drift is 1.25·(Sg + 1.2)·t^1.83 inches, and the 0.0254 factor converts it to metres. At t = 1
  // s that is about 3.76 in, or 0.0955 m.
  const double k = 1.25 * (default_shot_sg() + 1.2);
  ASSERT_EQ(plain.points.size(), drifted.points.size());
  // At t = 0 the drift term is zero.
  EXPECT_EQ(drifted.points[0].position.z, 0.0);
  for (std::size_t i = 1; i < drifted.points.size(); ++i) {
    const double t = drifted.points[i].time;
    EXPECT_NEAR(drifted.points[i].position.z - plain.points[i].position.z,
                k * std::pow(t, 1.83) * 0.0254, 1e-9);
  }
  // At one second of flight: K × 0.0254 m to the right.
  EXPECT_NEAR(k * std::pow(1.0, 1.83) * 0.0254, 0.0955, 0.0005);

  const auto& ps = *plain.sampled_points;
  const auto& ds = *drifted.sampled_points;
  ASSERT_EQ(ps.size(), ds.size());
  EXPECT_EQ(ds[0].wind_drift, 0.0);
  for (std::size_t i = 1; i < ds.size(); ++i) {
    // Sampled points carry the same drift in wind_drift.
    EXPECT_NEAR(ds[i].wind_drift - ps[i].wind_drift, k * std::pow(ds[i].time, 1.83) * 0.0254, 1e-9);
  }
  // The summary does not depend on z.
  EXPECT_EQ(drifted.impact_velocity, plain.impact_velocity);
  EXPECT_EQ(drifted.max_height, plain.max_height);

  // A left-hand twist drifts the other way.
  in.twist_right = false;
  const TrajectoryResult left = solve(in);
  // A left-hand twist mirrors the drift exactly.
  EXPECT_EQ(left.points.back().position.z, -drifted.points.back().position.z);
}

TEST(SpinDrift, NeedsATwistAndEstimatesAMissingLength) {
  BallisticInputs in;
  in.enable_spin_drift = true;
  for (const double twist : {0.0, -10.0}) {
    // A zero or negative twist gives no drift at all, unlike the jump, where a negative rate
    // counts by its size.
    in.twist_rate = twist;
    EXPECT_EQ(solve(in, 0.0, 0.0, 300.0).points.back().position.z, 0.0) << twist;
  }
  // A length of 0 is estimated from mass and diameter: the default bullet's
  // length is that estimate, so the drift is the same.
  in.twist_rate = 12.0;
  const double with_length = solve(in, 0.0, 0.0, 300.0).points.back().position.z;
  in.bullet_length = 0.0;
  EXPECT_DOUBLE_EQ(solve(in, 0.0, 0.0, 300.0).points.back().position.z, with_length);
  EXPECT_GT(with_length, 0.0);
}

TEST(PitchDamping, RowsByBulletType) {
  using pitch_damping::PitchDampingCoefficients;
  struct Case {
    const char* name;
    double subsonic;
    double supersonic;
  };
  // Names match regardless of case, with underscores. "match boat tail" with spaces, an empty name
  // and "default" all get the generic row −0.8 / −0.5.
  const Case cases[] = {
      {"match_boat_tail", -0.9, -0.6}, {"Match_Flat_Base", -0.7, -0.4}, {"hunting", -0.6, -0.3},
      {"VLD", -1.0, -0.7},             {"fmj", -0.7, -0.5},             {"default", -0.8, -0.5},
      {"match boat tail", -0.8, -0.5}, {"", -0.8, -0.5},
  };
  for (const auto& c : cases) {
    const auto row = PitchDampingCoefficients::from_bullet_type(c.name);
    EXPECT_EQ(row.subsonic, c.subsonic) << c.name;
    EXPECT_EQ(row.supersonic, c.supersonic) << c.name;
  }
}

TEST(PitchDamping, MachBlendMeetsEachCoefficientAtItsMach) {
  using pitch_damping::mach_blend;
  struct Case {
    double mach;
    double expected;
  };
  // Coefficients 1, 2, 3, 4 at Mach 0.8, 1.0, 1.2, 2.0.
  const Case cases[] = {{0.0, 1.0}, {0.8, 1.0}, {0.9, 1.5}, {1.0, 2.0}, {1.1, 2.5},
                        {1.2, 3.0}, {1.6, 3.5}, {2.0, 4.0}, {3.5, 4.0}};
  for (const auto& c : cases) {
    // The blend is piecewise linear between the knots and flat outside them. 0.9 is halfway from
    // 0.8 to 1.0, giving 1.5, and 1.6 is halfway from 1.2 to 2.0, giving 3.5.
    EXPECT_NEAR(mach_blend(1.0, 2.0, 3.0, 4.0, c.mach), c.expected, 1e-12) << c.mach;
  }
}

TEST(PitchDamping, SolveRecordsTheSmallestCoefficientAndTheTransonicMach) {
  BallisticInputs in;
  in.enable_pitch_damping = true;
  // Over 1000 m the default shot slows below Mach 1.2, so a transonic Mach is recorded.
  const TrajectoryResult full = solve(in);
  ASSERT_TRUE(full.min_pitch_damping);
  EXPECT_EQ(*full.min_pitch_damping, -0.5);  // supersonic end of the generic row
  ASSERT_TRUE(full.transonic_mach);
  EXPECT_GT(*full.transonic_mach, 1.15);     // the first point below Mach 1.2
  EXPECT_LT(*full.transonic_mach, 1.2);

  // Never transonic within 300 m; the hunting row bottoms out at -0.3.
  in.bullet_model = "Hunting";
  const TrajectoryResult short_range = solve(in, 0.0, 0.0, 300.0);
  EXPECT_FALSE(short_range.transonic_mach);
  // The recorded value again equals the row's supersonic coefficient.
  EXPECT_EQ(*short_range.min_pitch_damping, -0.3);

  // Switched off, nothing is reported.
  in.enable_pitch_damping = false;
  // With the option off, the field stays empty.
  EXPECT_FALSE(solve(in, 0.0, 0.0, 300.0).min_pitch_damping);
}

precession_nutation::AngularMotionParams default_params(double speed) {
  precession_nutation::AngularMotionParams p;
  p.mass = 0.01;
  p.diameter = 0.00762;
  p.length = 0.02885270820745592;
  // Spin in rad/s: feet per second divided by the twist in feet (12 in = 1 ft), times 2π.
  p.spin_rate = ((speed * 3.28084) / (12.0 / 12.0)) * 2.0 * std::numbers::pi;
  p.axial_inertia = 6.94e-8;
  p.transverse_inertia = 9.13e-7;
  p.velocity = speed;
  p.air_density = 1.2;
  p.mach = speed / 340.0;
  p.pitch_damping_coefficient = -0.8;
  p.damping_rate = 0.05;
  return p;
}

TEST(PrecessionNutation, StepAdvancesBothModes) {
  using precession_nutation::calculate_combined_angular_motion;
  const auto p = default_params(800.0);
  const AngularMotionState start{0.001, 0.001, 0.0, 0.0, 0.0, 0.0};
  // One step of 0.001 s from zero phases.
  const AngularMotionState next = calculate_combined_angular_motion(p, start, 0.0, 0.001);

  // Static Sg of the default bullet (12 in twist): 30 m / (d³ t² l (1 + l²)).
  const double l = p.length / p.diameter;
  const double sg = 30.0 * (0.01 / 6.479891e-5) / (0.027 * 1600.0 * l * (1.0 + l * l));
  // q = √(1 − 1/Sg). The nutation rate is (1 + q)·base and the precession rate is (1 − q)·base, so
  // their sum is 2·base for any q.
  const double q = std::sqrt(1.0 - 1.0 / sg);
  // base = spin·Ix / (2·Iy).
  const double base = p.spin_rate * p.axial_inertia / (2.0 * p.transverse_inertia);
  // The twist comes back from the spin as 12 in only up to the rounding of
  // 3.28084 ft/m, hence the looser tolerance on each mode.
  EXPECT_NEAR(next.nutation_phase + next.precession_phase, 2.0 * base * 0.001, 1e-12);
  EXPECT_NEAR(next.nutation_phase, (1.0 + q) * base * 0.001, 1e-7);
  EXPECT_NEAR(next.precession_phase, (1.0 - q) * base * 0.001, 1e-7);
  // Yaw is rebuilt from the two modes, each with amplitude 0.001, at the new phases.
  EXPECT_NEAR(next.yaw_angle,
              0.001 * std::cos(next.precession_phase) + 0.001 * std::sin(next.nutation_phase), 1e-12);
  // Without a starting pitch rate there is no damping moment.
  EXPECT_EQ(next.pitch_angle, 0.001);
  EXPECT_EQ(next.pitch_rate, 0.0);

  // A pitch rate is damped (the coefficient is negative).
  AngularMotionState pitching = start;
  pitching.pitch_rate = 2.0;
  const AngularMotionState damped = calculate_combined_angular_motion(p, pitching, 0.0, 0.001);
  EXPECT_LT(damped.pitch_rate, 2.0);
  EXPECT_GT(damped.pitch_rate, 0.0);
  // The angle advances by the updated rate times the step, not by the old rate.
  EXPECT_EQ(damped.pitch_angle, 0.001 + damped.pitch_rate * 0.001);
}

TEST(PrecessionNutation, UnstableOrDegenerateStepsHoldTheirPhases) {
  using precession_nutation::calculate_combined_angular_motion;
  // Nonzero rates and phases show which fields each step keeps.
  const AngularMotionState state{0.001, 0.002, 0.0, 0.5, 0.3, 0.7};

  auto slow_spin = default_params(800.0);
  slow_spin.spin_rate /= 4.0;  // a 48 in twist: Sg below 1
  // Sg grows with the square of the spin, so a quarter of the spin divides the static Sg of about
  // 1.85 by 16.
  const AngularMotionState unstable = calculate_combined_angular_motion(slow_spin, state, 0.1, 0.001);
  // With Sg below 1 there is no real q. The phases hold, the yaw becomes 0.001·cos(0.3), and the
  // yaw rate is zeroed.
  EXPECT_EQ(unstable.precession_phase, 0.3);
  EXPECT_EQ(unstable.nutation_phase, 0.7);
  EXPECT_EQ(unstable.yaw_angle, 0.001 * std::cos(0.3));
  EXPECT_EQ(unstable.yaw_rate, 0.0);

  // Zeroing transverse inertia, velocity or length, one at a time through a member pointer,
  // returns yaw, yaw rate and phases unchanged.
  for (const auto zero : {&precession_nutation::AngularMotionParams::transverse_inertia,
                          &precession_nutation::AngularMotionParams::velocity,
                          &precession_nutation::AngularMotionParams::length}) {
    auto p = default_params(800.0);
    p.*zero = 0.0;
    const AngularMotionState same = calculate_combined_angular_motion(p, state, 0.1, 0.001);
    EXPECT_EQ(same.yaw_angle, 0.002);
    EXPECT_EQ(same.yaw_rate, 0.5);
    EXPECT_EQ(same.nutation_phase, 0.7);
  }
}

TEST(PrecessionNutation, SolveReportsTheFinalStateAndMaxima) {
  BallisticInputs in;
  in.enable_precession = true;
  const TrajectoryResult result = solve(in, 0.0, 0.0, 300.0);
  ASSERT_TRUE(result.angular_motion && result.max_yaw_angle && result.max_precession_angle);
  // The solver starts the pitch at 0.001 with no pitch rate, so damping never moves it.
  EXPECT_EQ(result.angular_motion->pitch_angle, 0.001);
  EXPECT_EQ(result.angular_motion->pitch_rate, 0.0);
  // q > 0 makes the nutation phase advance faster than the precession phase.
  EXPECT_GT(result.angular_motion->nutation_phase, result.angular_motion->precession_phase);
  EXPECT_GE(*result.max_yaw_angle, std::fabs(result.angular_motion->yaw_angle));
  // The two mode amplitudes of 0.001 bound the yaw at 0.002.
  EXPECT_LE(*result.max_yaw_angle, 0.002);
  // The precession phase advances every step, so its largest size is its final one.
  EXPECT_EQ(*result.max_precession_angle, std::fabs(result.angular_motion->precession_phase));

  // Without a stored length every step keeps the starting state.
  in.bullet_length = 0.0;
  const TrajectoryResult frozen = solve(in, 0.0, 0.0, 300.0);
  // Length 0 makes every step return its input, as in the degenerate cases above, so the starting
  // yaw and zero phases remain.
  EXPECT_EQ(frozen.angular_motion->yaw_angle, 0.001);
  EXPECT_EQ(frozen.angular_motion->nutation_phase, 0.0);
  EXPECT_EQ(*frozen.max_yaw_angle, 0.001);
  EXPECT_EQ(*frozen.max_precession_angle, 0.0);

  // Switched off, none of the three results is reported.
  in.enable_precession = false;
  const TrajectoryResult off = solve(in, 0.0, 0.0, 300.0);
  EXPECT_FALSE(off.angular_motion || off.max_yaw_angle || off.max_precession_angle);
}

TEST(SpinDecay, FactorStaysBetweenHalfAndOne) {
  using spin_decay::calculate_spin_decay_correction_factor;
  using spin_decay::SpinDecayParameters;
  // The two sets differ only in their third value, which sets the decay constant: 1.0 gives k =
  // 0.04 and 0.5 gives k = 0.025.
  const std::optional<SpinDecayParameters> app{SpinDecayParameters{0.0001, 0.00001, 1.0}};
  const std::optional<SpinDecayParameters> slow{SpinDecayParameters{0.0001, 0.00001, 0.5}};

  // A zero, negative or NaN flight time gives no decay.
  EXPECT_EQ(calculate_spin_decay_correction_factor(app, 0.0, 800.0, 175.0, 0.308, 1.3), 1.0);
  EXPECT_EQ(calculate_spin_decay_correction_factor(app, -1.0, 800.0, 175.0, 0.308, 1.3), 1.0);
  EXPECT_EQ(calculate_spin_decay_correction_factor(app, std::nan(""), 800.0, 175.0, 0.308, 1.3), 1.0);

  // Form factor 1 for 0.308 in × 1.3 in; k = 0.04.
  const double fast = calculate_spin_decay_correction_factor(app, 1.0, 800.0, 175.0, 0.308, 1.3);
  // The factor is e^(−(v/850)·k) at t = 1 s: with v = 800 and k = 0.04 it is about 0.963.
  EXPECT_NEAR(fast, std::exp(-(800.0 / 850.0) * 0.04), 1e-12);
  // With no parameters the result equals that of the first set.
  EXPECT_EQ(calculate_spin_decay_correction_factor(std::nullopt, 1.0, 800.0, 175.0, 0.308, 1.3), fast);
  EXPECT_NEAR(calculate_spin_decay_correction_factor(slow, 1.0, 800.0, 175.0, 0.308, 1.3),
              std::exp(-(800.0 / 850.0) * 0.025), 1e-12);
  // No shape: form factor 1.
  EXPECT_EQ(calculate_spin_decay_correction_factor(app, 1.0, 800.0, 175.0, 0.0, 1.3), fast);

  // Across these times and masses the factor stays within [0.5, 1].
  for (const double t : {0.01, 0.5, 2.0, 10.0, 1000.0}) {
    for (const double mass : {1.0, 55.0, 175.0, 750.0}) {
      const double f = calculate_spin_decay_correction_factor(app, t, 900.0, mass, 0.308, 1.3);
      EXPECT_GE(f, 0.5);
      EXPECT_LE(f, 1.0);
    }
  }
  // A very long flight reaches the lower bound of 0.5 exactly.
  EXPECT_EQ(calculate_spin_decay_correction_factor(app, 1000.0, 900.0, 175.0, 0.308, 1.3), 0.5);
}

}  // namespace
}  // namespace marvane
