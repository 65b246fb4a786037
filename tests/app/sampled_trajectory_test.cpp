/*
 * Checks the fallback bullet-length estimate and the sampled trajectory run: sample spacing, drop
 * and velocity at range, drag-model and crosswind effects, the early stop far below the bore, and
 * a solver error passed through untouched.
 */
#include "app/sampled_trajectory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marvane {
namespace {

// A 0.0108 kg bullet on a 7.62 mm bore is estimated at about 4.09 calibers, or 0.0312 m. Very
// light and very heavy bullets are clamped to 2.5 and 6.5 calibers.
TEST(FallbackBulletLength, CylinderHeldBetweenTwoAndAHalfAndSixAndAHalfCalibers) {
  const double d = 0.00762;
  const double length = fallback_bullet_length_m(d, 0.0108);
  EXPECT_NEAR(length / d, 4.09, 0.005);
  EXPECT_NEAR(length, 0.0312, 0.0001);
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(d, 0.0001), 2.5 * d);
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(d, 1.0), 6.5 * d);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Zero, negative, NaN and infinite masses all fall back to 4.5 calibers.
  for (double mass : {0.0, -0.01, nan, inf}) {
    EXPECT_DOUBLE_EQ(fallback_bullet_length_m(d, mass), 4.5 * d) << mass;
  }
  // The length scales with the diameter, so a zero diameter yields zero.
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(0.0, 0.01), 0.0);
  EXPECT_DOUBLE_EQ(fallback_bullet_length_m(-0.001, 0.01), -0.0045);
}

TEST(SampledTrajectory, SamplesEveryIntervalUnderDefaults) {
  // A 1000 m range sampled every 100 m puts samples at 0, 100, ..., 1000, eleven in all, with
  // sample i at 100 × i metres.
  auto samples = run_sampled_trajectory(DragModelArg::G1, 800.0, 0.5, 0.01, 0.00762, 0.05, 15.0, 1013.25, 50.0,
                                        0.0, 0.0, 0.0, 1000.0, 100.0, 0.0);
  ASSERT_TRUE(samples.ok());
  ASSERT_EQ(samples.value().size(), 11u);
  for (std::size_t i = 0; i < samples.value().size(); ++i) {
    EXPECT_DOUBLE_EQ(samples.value()[i].distance, 100.0 * static_cast<double>(i));
  }
  // About 14.5 m below a level sight line at 1000 m (bore height 0), no drift.
  const TrajectorySample& last = samples.value().back();
  EXPECT_NEAR(last.drop, 14.47, 0.05);
  EXPECT_NEAR(last.wind_drift, 0.0, 1e-9);
  EXPECT_NEAR(last.velocity, 346.1, 0.5);

  // G7 with the same number flies flatter; a crosswind from the right
  // pushes the bullet left.
  auto g7 = run_sampled_trajectory(DragModelArg::G7, 800.0, 0.5, 0.01, 0.00762, 0.05, 15.0, 1013.25, 50.0, 0.0,
                                   5.0, 90.0, 1000.0, 100.0, 0.0);
  ASSERT_TRUE(g7.ok());
  EXPECT_LT(g7.value().back().drop, last.drop);
  EXPECT_LT(g7.value().back().wind_drift, -0.1);
}

// At 300 m/s the bullet cannot reach 100000 m. The run ends early, with the last drop between 75 m
// and just over 100 m.
TEST(SampledTrajectory, EndsOneHundredMetresBelowTheBoreWhenOutOfReach) {
  auto samples = run_sampled_trajectory(DragModelArg::G1, 300.0, 0.2, 0.01, 0.00762, 0.05, 15.0, 1013.25, 50.0,
                                        0.0, 0.0, 0.0, 100000.0, 50.0, 0.0);
  ASSERT_TRUE(samples.ok());
  ASSERT_FALSE(samples.value().empty());
  const TrajectorySample& last = samples.value().back();
  EXPECT_LT(last.distance, 100000.0);
  EXPECT_GT(last.drop, 75.0);
  EXPECT_LT(last.drop, 100.05 + 0.05);
}

// A range of 0 yields no points, and the solver's message must come back word for word.
TEST(SampledTrajectory, SolverErrorIsReturnedUnchanged) {
  auto samples = run_sampled_trajectory(DragModelArg::G1, 800.0, 0.5, 0.01, 0.00762, 0.05, 15.0, 1013.25, 50.0,
                                        0.0, 0.0, 0.0, 0.0, 10.0, 0.0);
  ASSERT_FALSE(samples.ok());
  EXPECT_EQ(samples.error().message, "No trajectory points calculated");
}

}  // namespace
}  // namespace marvane
