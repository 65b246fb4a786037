/*
 * Tests the true-velocity command. truing_values turns command options into imperial figures,
 * converting metric ones and checking the air first. truing_request carries those figures into the
 * request. calculate_true_velocity_local searches for the muzzle velocity whose computed drop
 * matches the measured one. engine_drop_mil rebuilds that drop from the engine directly, so each
 * search can be checked to recover the velocity that produced its input, and refusals are checked
 * outside the velocity bracket or beyond the path's reach.
 */
#include "app/commands/true_velocity.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

namespace marvane {
namespace {

// A .308 175 gr bullet, BC 0.475 G1, trued at 600 yd from a 100 yd zero.
commands::TrueVelocity imperial_command() {
  // Every other option keeps its default: imperial units, a 100 yd zero, a 2 in sight and standard
  // air, as the next test confirms.
  commands::TrueVelocity c;
  c.measured_drop = 3.5;
  c.range = 600;
  c.bc = 0.475;
  c.mass = 175;
  c.diameter = 0.308;
  return c;
}

// The drop (MIL below a level sight line) that the engine computes at the
// range for a muzzle velocity, measured as the truing measures it: the
// rifle zeroed at the zero range, the path read at exactly the range.
double engine_drop_mil(const TruingValues& v, double muzzle_fps) {
  BallisticInputs shot;
  shot.bc_value = v.bc;
  // Grains to kilograms, then fps, inches and yards to SI units.
  shot.bullet_mass = v.weight_gr * 6.47989e-5;
  shot.muzzle_velocity = muzzle_fps * 0.3048;
  shot.bullet_diameter = v.caliber_in * 0.0254;
  // The solve runs 100 m past the range, so the path can be read at exactly the range.
  shot.target_distance = v.range_yd * 0.9144 + 100;
  shot.sight_height = v.sight_height_in * 0.0254;
  const double mass = shot.bullet_mass;
  const double d = shot.bullet_diameter;
  // Estimated length: mass / (cross-section area × 7600) is a solid cylinder's length; dividing by
  // d gives calibres, which are clamped to 2.5–6.5 and scaled back by d.
  shot.bullet_length = d * std::clamp(mass / (d * (d * M_PI / 4) * 7600) / d, 2.5, 6.5);
  // °F to °C, inHg to hPa, ft to m.
  const StationConditions station{(v.temperature_f - 32) * 5 / 9, v.pressure_inhg * 33.8639, v.humidity,
                                  v.altitude_ft * 0.3048};
  // The rifle is zeroed first, and that muzzle angle is used for the real solve.
  auto zero = cli_api::calculate_zero_angle_with_conditions(shot, station, v.zero_range_yd * 0.9144,
                                                            shot.sight_height, 0, 0);
  EXPECT_TRUE(zero.ok());
  shot.muzzle_angle = *zero;
  TrajectorySolver solver(shot, 0, 0, station);
  solver.max_range = shot.target_distance;
  // A fine fixed time step keeps the read at the range close to the true path.
  solver.time_step = 0.0001;
  auto solved = solver.solve();
  EXPECT_TRUE(solved.ok());
  const double range = v.range_yd * 0.9144;
  // Reports a failure and returns NaN when the path stops before the range, instead of reading
  // past its end.
  if (solved->points.back().position.x < range) {
    ADD_FAILURE() << "the path ends short of the range";
    return NAN;
  }
  // The drop in MIL below a level sight line is (sight height − path height) / range × 1000.
  return (shot.sight_height - solved->position_at_range(range)->y) / range * 1000;
}

TEST(TruingValues, ImperialInputsAreKeptAndMetricOnesConverted) {
  commands::TrueVelocity c = imperial_command();
  c.chrono_velocity = 2650;
  auto imperial = truing_values(c);
  ASSERT_TRUE(imperial.ok());
  EXPECT_EQ(imperial->range_yd, 600);
  EXPECT_EQ(imperial->weight_gr, 175);
  EXPECT_EQ(imperial->sight_height_in, 2.0);
  EXPECT_EQ(imperial->temperature_f, 59.0);
  EXPECT_EQ(imperial->pressure_inhg, 29.92);
  EXPECT_EQ(imperial->zero_range_yd, 100.0);
  EXPECT_EQ(imperial->chrono_velocity_fps, 2650.0);

  c.units = UnitSystem::Metric;
  c.range = 500;
  c.mass = 10;
  c.diameter = 7.82;
  c.chrono_velocity = 800;
  c.altitude = 1000;
  c.bullet_length = 1.2;
  auto metric = truing_values(c);
  ASSERT_TRUE(metric.ok());
  // 500 m / 0.9144 = 546.807 yd; 10 g = 154.32 gr; 800 m/s = 2624.67 fps.
  EXPECT_NEAR(metric->range_yd, 546.806649, 1e-6);
  EXPECT_NEAR(metric->weight_gr, 154.323607, 1e-6);
  EXPECT_NEAR(*metric->chrono_velocity_fps, 2624.671916, 1e-6);
  EXPECT_DOUBLE_EQ(metric->caliber_in, 7.82 / 25.4);
  EXPECT_DOUBLE_EQ(metric->altitude_ft, 1000 / 0.3048);
  EXPECT_DOUBLE_EQ(metric->temperature_f, 59.0);
  // In metric units the default pressure is 1013.25 hPa, converted to inHg.
  EXPECT_DOUBLE_EQ(metric->pressure_inhg, 1013.25 / 33.8639);
  EXPECT_EQ(metric->bullet_length_in, 1.2);  // inches in either system
  // The default sight is 50 mm, the same scope as every other command's.
  EXPECT_DOUBLE_EQ(metric->sight_height_in, 50 / 25.4);
  c.sight_height = 40;
  EXPECT_DOUBLE_EQ(truing_values(c)->sight_height_in, 40 / 25.4);

  const TrueVelocityRequest request = truing_request(*metric);
  EXPECT_EQ(request.drag_model, "G1");
  // The request uses the G1 curve with BC enhancement on.
  EXPECT_EQ(request.use_bc_enhancement, true);
  EXPECT_EQ(request.sight_height_in, metric->sight_height_in);
  EXPECT_EQ(request.chrono_velocity_fps, metric->chrono_velocity_fps);
}

TEST(TruingValues, TheAirIsCheckedFirst) {
  commands::TrueVelocity c = imperial_command();
  c.temperature = 400;
  auto hot = truing_values(c);
  ASSERT_FALSE(hot.ok());
  // The temperature is range-checked in the run's units before anything else is converted.
  EXPECT_EQ(hot.error().display, "--temperature 400 F is out of range (expected ~-148..392 F for imperial units)");
  c.temperature.reset();
  c.units = UnitSystem::Metric;
  // NaN fails the range check, and the message prints it as NaN.
  c.pressure = NAN;
  auto thin = truing_values(c);
  ASSERT_FALSE(thin.ok());
  EXPECT_EQ(thin.error().display, "--pressure NaN hPa is out of range (expected ~250..1100 hPa for metric units)");
}

TEST(LocalTruing, FindsTheVelocityThatGaveTheDrop) {
  auto values = truing_values(imperial_command());
  ASSERT_TRUE(values.ok());
  // The drop a 2800 fps bullet would show is fed back, and the search must land within 5 fps in at
  // most 13 trials.
  values->measured_drop_mil = engine_drop_mil(*values, 2800);
  auto trued = calculate_true_velocity_local(*values, std::nullopt);
  ASSERT_TRUE(trued.ok()) << trued.error().message;
  EXPECT_NEAR(trued->effective_velocity_fps, 2800, 5);
  EXPECT_LE(trued->iterations, 13u);
  EXPECT_NE(trued->confidence, "low");
  // The final error is the signed difference calculated − measured.
  EXPECT_NEAR(trued->final_error_mil, trued->calculated_drop_mil - values->measured_drop_mil, 1e-12);

  // The first trial (3000 fps) matching at once ends the search there.
  values->measured_drop_mil = engine_drop_mil(*values, 3000);
  auto first = calculate_true_velocity_local(*values, std::nullopt);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->effective_velocity_fps, 3000);
  EXPECT_EQ(first->iterations, 1u);
  EXPECT_EQ(first->confidence, "high");
}

TEST(LocalTruing, BandsOfTheBcChangeTheAnswer) {
  auto values = truing_values(imperial_command());
  ASSERT_TRUE(values.ok());
  values->measured_drop_mil = engine_drop_mil(*values, 2800);
  // A BC 20 % lower below 2500 fps: more drop at the same speed, so the
  // measured drop needs a faster bullet.
  const std::vector<BcSegment> bands = {{0, 2500, 0.38}, {2500, 5000, 0.475}};
  auto trued = calculate_true_velocity_local(*values, bands);
  ASSERT_TRUE(trued.ok());
  EXPECT_GT(trued->effective_velocity_fps, 2820);
}

TEST(LocalTruing, ADropNoVelocityOfTheBracketGivesIsRefused) {
  auto values = truing_values(imperial_command());
  ASSERT_TRUE(values.ok());
  const struct {
    double drop_mil;
    UnitSystem units;
    const char* message;
  } cases[] = {
      // Far more than even 1500 fps drops.
      {100, UnitSystem::Imperial,
       "the measured drop of 100 MIL lies outside what muzzle velocities from 1500 fps to 4500 fps can reach: "
       "even at 1500 fps the bullet drops less"},
      // Less than even 4500 fps drops, named in the run's units.
      {0.1, UnitSystem::Metric,
       "the measured drop of 0.1 MIL lies outside what muzzle velocities from 457.2 m/s to 1371.6 m/s can reach: "
       "even at 1371.6 m/s the bullet drops more"},
  };
  for (const auto& c : cases) {
    values->measured_drop_mil = c.drop_mil;
    values->units = c.units;
    auto refused = calculate_true_velocity_local(*values, std::nullopt);
    ASSERT_FALSE(refused.ok()) << c.drop_mil;
    EXPECT_EQ(refused.error().message, c.message);
  }

  // Velocities just inside the bracket still true back to themselves.
  values->units = UnitSystem::Imperial;
  // Velocities 20 fps inside each end of the bracket must still be recovered.
  for (const double fps : {1520.0, 4480.0}) {
    values->measured_drop_mil = engine_drop_mil(*values, fps);
    auto trued = calculate_true_velocity_local(*values, std::nullopt);
    ASSERT_TRUE(trued.ok()) << fps << ": " << trued.error().message;
    EXPECT_NEAR(trued->effective_velocity_fps, fps, 5) << fps;
    EXPECT_NE(trued->confidence, "low") << fps;
  }

  values->measured_drop_mil = 3.5;
  // No trial velocity reaches 100000 yd, so the solver's message is passed through.
  values->range_yd = 100000;  // beyond every trial's reach
  auto far = calculate_true_velocity_local(*values, std::nullopt);
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(far.error().message, "Trajectory didn't reach target range");
}

}  // namespace
}  // namespace marvane
